// The download entry end to end: the record's flags become the queue of
// actions, which runs on the simulated device over the simulated USB bus.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "fastboot/quarrin.h"
#include "fastboot/tests/bench.h"
#include "fastboot/tests/recorder.h"
#include "fastboot/usb.h"
#include "testing/support/pattern.h"
#include "testing/support/tempdir.h"

namespace {

using testsupport::Pattern;

using fbdevice::AsksFor;
using fbdevice::Says;
using fbdevice::Silent;
using fbdevice::Stalls;
using fbdevice::Unplugs;
using quarrintest::Bench;
using quarrintest::LogLine;
using quarrintest::Lines;
using quarrintest::Record;
using Commands = std::vector<std::string>;
using Log = std::vector<LogLine>;

// Image files of sizes that show the KB rounding and the chunking.
struct Images {
  // Sizes 3000, 1500, 5000, 10000 and 2048 bytes, with distinct patterns so a swapped image is
  // caught.
  testsupport::TempDir dir;
  std::map<std::string, std::string> bytes = {{"AMSS", Pattern(3000, 1)},    {"boot", Pattern(1500, 2)},
                                              {"userdata", Pattern(5000, 3)}, {"system", Pattern(10000, 4)},
                                              {"recovery", Pattern(2048, 5)}};
  // Writes the file only when asked, so a partition with no Path call has no file on disk.
  std::string Path(const std::string& name) { return dir.Write(name + ".img", bytes[name]); }

  void ChooseAll(DownloadParamArm11& p) {
    p.ChoiceAmss = p.ChoiceBoot = p.ChoiceUserData = p.ChoiceSystem = p.ChoiceRecovery = 1;
    p.AmssPath = Path("AMSS");
    p.BootPath = Path("boot");
    p.UserDataPath = Path("userdata");
    p.SystemPath = Path("system");
    p.RecoveryPath = Path("recovery");
  }
};

// The two lines of an action that succeeds.
Log Ok(const std::string& message) { return {{2, message + "... "}, {2, "OKAY\n"}}; }
// The reboot's line is ended by "\n" instead of OKAY.
Log Reboot() { return {{2, "rebooting... "}, {2, "\n"}}; }

// Concatenates expected log pieces in order.
Log Join(std::initializer_list<Log> parts) {
  Log out;
  for (const Log& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Commands Cat(std::initializer_list<Commands> parts) {
  Commands out;
  for (const Commands& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Every run logs this heading first, even without a device.
const LogLine kHeading{3, "Arm11 Operation:"};

// Sizes round down to KB: 3000→2, 1500→1, 5000→4, 10000→9, 2048→2. With a name, the lines stop
// after that image's sending pair, leaving its writing line to the caller; "" matches none, so all
// five pairs are kept.
Log FlashAllUpTo(const std::string& last) {
  Log out;
  struct {
    const char* name;
    const char* kb;
  } parts[] = {{"AMSS", "2"}, {"boot", "1"}, {"userdata", "4"}, {"system", "9"}, {"recovery", "2"}};
  for (auto& p : parts) {
    out = Join({out, Ok(std::string("sending '") + p.name + "' (" + p.kb + " KB)")});
    if (p.name == last) break;
    out = Join({out, Ok(std::string("writing '") + p.name + "'")});
  }
  return out;
}

// Sizes in eight hex digits: 0bb8 = 3000, 05dc = 1500, 1388 = 5000, 2710 = 10000, 0800 = 2048.
const Commands kFlashAll = {"download:00000bb8", "flash:AMSS",     "download:000005dc", "flash:boot",
                            "download:00001388", "flash:userdata", "download:00002710", "flash:system",
                            "download:00000800", "flash:recovery"};

TEST(QuarrinQueue, FlagsBecomeCommandsAndLogLines) {
  struct Case {
    const char* what;
    std::function<void(DownloadParamArm11&, Images&)> choose;
    std::vector<fbdevice::Script> scripts;
    bool device;
    Commands commands;
    Log log;
    char result;
  } cases[] = {
      {"erases only, in table order",
       [](DownloadParamArm11& p, Images&) { p.EraseSystem = p.EraseBoot = p.EraseRecovery = 1; },
       {},
       true,
       {"erase:boot", "erase:system", "erase:recovery", "reboot"},
       Join({{kHeading}, Ok("erasing 'boot'"), Ok("erasing 'system'"), Ok("erasing 'recovery'"), Reboot()}),
       1},
      {"nothing chosen: the reboot only", [](DownloadParamArm11&, Images&) {}, {}, true, {"reboot"},
       Join({{kHeading}, Reboot()}), 1},
      {"everything: erases first, then each image",
       [](DownloadParamArm11& p, Images& im) {
         // Every erase runs first, in the order AMSS, boot, userdata, system, recovery, before any
         // download.
         p.EraseAmss = p.EraseBoot = p.EraseUserData = p.EraseSystem = p.EraseRecovery = 1;
         im.ChooseAll(p);
       },
       {},
       true,
       Cat({{"erase:AMSS", "erase:boot", "erase:userdata", "erase:system", "erase:recovery"}, kFlashAll,
              {"reboot"}}),
       Join({{kHeading}, Ok("erasing 'AMSS'"), Ok("erasing 'boot'"), Ok("erasing 'userdata'"),
             Ok("erasing 'system'"), Ok("erasing 'recovery'"), FlashAllUpTo(""), Reboot()}),
       1},
      {"a FAIL on flash:system stops the queue before recovery and the reboot",
       [](DownloadParamArm11& p, Images& im) { im.ChooseAll(p); },
       {fbdevice::Says("flash:system", "FAILno space")},
       true,
       Commands(kFlashAll.begin(), kFlashAll.begin() + 8),
       Join({{kHeading}, FlashAllUpTo("system"), {{2, "writing 'system'... "}, {0, "FAILED (remote: no space)\n"}}}),
       0},
      {"an empty path fails before any USB work",
       [](DownloadParamArm11& p, Images& im) {
         // ChoiceSystem is set with no path, so image loading fails before the device is opened.
         // Not even erase:boot is sent, and the bus sees no open.
         p.EraseBoot = 1;
         p.ChoiceAmss = 1;
         p.AmssPath = im.Path("AMSS");
         p.ChoiceSystem = 1;
       },
       {},
       true,
       {},
       {kHeading, {0, "load_file: file open failed (rc=2)\n"}},
       0},
      {"a reboot the device refuses does not fail the run", [](DownloadParamArm11& p, Images&) { p.EraseBoot = 1; },
       {fbdevice::Says("reboot", "FAILnot now")}, true, {"erase:boot", "reboot"},
       Join({{kHeading}, Ok("erasing 'boot'"), Reboot()}), 1},
      {"no device", [](DownloadParamArm11& p, Images&) { p.EraseBoot = 1; }, {}, false, {},
       {kHeading, {0, "No Lumora Device!"}}, 0},
  };
  // Each case gets a fresh bench and images, so scripts and recorded commands do not carry over.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench bench;
    for (const auto& s : c.scripts) bench.device.AddScript(s);
    // Unplugged before the run, so the search finds nothing.
    if (!c.device) bench.bus.Unplug(bench.name);
    Images images;
    DownloadParamArm11 param;
    c.choose(param, images);
    Lines().clear();

    EXPECT_EQ(Quarrin(nullptr, param, Record), c.result);
    EXPECT_EQ(bench.device.Commands(), c.commands);
    EXPECT_EQ(Lines(), c.log);
    // What was flashed is the file, byte for byte.
    for (const auto& [name, part] : bench.device.Partitions())
      if (part.flashes) {
        EXPECT_EQ(std::string(part.data.begin(), part.data.end()), images.bytes[name]) << name;
      }
    // The device is opened once when any command was sent, and never otherwise.
    EXPECT_EQ(bench.bus.Opens(bench.name), c.commands.empty() ? 0 : 1);
    EXPECT_EQ(bench.bus.Closes(bench.name), bench.bus.Opens(bench.name));
    EXPECT_EQ(usbapi::OpenHandleCount(), 0u);
  }
}

// For a 10000-byte boot image, the writes are the 17-byte download command (636 ms) and three data
// chunks of 4096, 4096 and 1808 bytes. Each chunk uses the whole image's time-out, 500 + 8 × 10000
// = 80500 ms. Then come "flash:boot" (10 bytes, 580 ms) and "reboot" (6 bytes, 548 ms).
TEST(QuarrinQueue, AnImageGoesOutIn4096ByteChunksWithTheWholeWritesTimeOut) {
  Bench bench;
  testsupport::TempDir dir;
  DownloadParamArm11 param;
  param.ChoiceBoot = 1;
  param.BootPath = dir.Write("boot.img", Pattern(10000, 9));
  ASSERT_EQ(Quarrin(nullptr, param, Record), 1);

  struct Expected {
    std::size_t length;
    DWORD timeout;
  } expected[] = {{17, 636}, {4096, 80500}, {4096, 80500}, {1808, 80500}, {10, 580}, {6, 548}};
  auto writes = bench.Writes();
  ASSERT_EQ(writes.size(), std::size(expected));
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].length, expected[i].length) << i;
    EXPECT_EQ(writes[i].timeoutMs, expected[i].timeout) << i;
  }
  // Every status read asks for 64 bytes with a 1012 ms time-out.
  for (const auto& r : bench.Reads()) {
    EXPECT_EQ(r.length, 64u);
    EXPECT_EQ(r.timeoutMs, 1012u);
  }
}

// A failing action ends the run; the device is released exactly once
// whichever step failed and whoever released it.
TEST(QuarrinQueue, AFailureStopsTheRunAndReleasesTheDeviceOnce) {
  struct Case {
    fbdevice::Script script;
    Commands commands;
    Log tail;  // from the failing action's message on
    std::size_t dataReceived;  // image bytes that reached the device
  } cases[] = {
      {Says("erase:boot", "FAIL"), {"erase:boot"}, {{2, "erasing 'boot'... "}, {0, "FAILED (remote failure)\n"}},
       0},
      {Says("erase:boot", "OK"),
       {"erase:boot"},
       {{2, "erasing 'boot'... "}, {0, "status malformed (2 bytes)"}, {0, "FAILED (status malformed (2 bytes))\n"}},
       0},
      {Unplugs("erase:boot"),
       {"erase:boot"},
       {{2, "erasing 'boot'... "},
        {0, "status read failed (No such device)"},
        {0, "FAILED (status read failed (No such device))\n"}},
       0},
      {AsksFor("download:000005dc", 1501),
       {"erase:boot", "download:000005dc"},
       {{2, "sending 'boot' (1 KB)... "}, {0, "FAILED (data size too large)\n"}},
       0},
      {AsksFor("download:000005dc", 1000),
       {"erase:boot", "download:000005dc"},
       {{2, "sending 'boot' (1 KB)... "}, {0, "FAILED (data size too small)\n"}},
       0},
      {Says("download:000005dc", "DATA10000000000000000"),
       {"erase:boot", "download:000005dc"},
       {{2, "sending 'boot' (1 KB)... "}, {0, "FAILED (data size too large)\n"}},
       0},
      {Says("flash:boot", "WHAT"),
       {"erase:boot", "download:000005dc", "flash:boot"},
       {{2, "writing 'boot'... "}, {0, "FAILED (unknown status code)\n"}},
       1500},
      {Silent("flash:boot", 1000000),
       {"erase:boot", "download:000005dc", "flash:boot"},
       {{2, "writing 'boot'... "},
        {0, "status read failed (Connection timed out)"},
        {0, "FAILED (status read failed (Connection timed out))\n"}},
       1500},
  };
  testsupport::TempDir dir;
  DownloadParamArm11 param;
  // An erase followed by a 1500-byte flash gives each failure case a distinct step. The cases
  // cover a 2-byte "OK" status, an unplug, a DATA request for 1501 or 1000 bytes instead of 1500,
  // a 17-digit size, and an unknown code or a million silent reads after the full 1500 bytes
  // arrived.
  param.EraseBoot = 1;
  param.ChoiceBoot = 1;
  param.BootPath = dir.Write("boot.img", Pattern(1500, 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail.back().text);
    // A snapshot taken before the run, so the check below counts only this case's closes of stale
    // handles.
    std::size_t staleCloses = usbapi::StaleCloseCount();
    Bench bench;
    bench.device.AddScript(c.script);
    Lines().clear();
    EXPECT_EQ(Quarrin(nullptr, param, Record), 0);
    EXPECT_EQ(bench.device.Commands(), c.commands);
    ASSERT_GE(Lines().size(), c.tail.size());
    // Only the tail from the failing action on is compared; earlier lines differ by case.
    EXPECT_EQ(Log(Lines().end() - static_cast<long>(c.tail.size()), Lines().end()), c.tail);
    EXPECT_EQ(bench.device.DownloadBytesReceived(), c.dataReceived) << "no byte of a refused download is sent";
    // A failed run never reaches the reboot.
    EXPECT_EQ(bench.device.Reboots(), 0);
    EXPECT_EQ(bench.bus.Opens(bench.name), 1);
    EXPECT_EQ(bench.bus.Closes(bench.name), 1);
    EXPECT_EQ(usbapi::OpenHandleCount(), 0u);
    EXPECT_EQ(usbapi::StaleCloseCount(), staleCloses) << "no handle is closed twice";
  }
}

TEST(QuarrinQueue, ASilentDeviceIsWaitedForUpToTheOverallLimit) {
  struct Case {
    int silentReads;
    char result;
  } cases[] = {{3, 1}, {quarrin::kMaxSilentReads - 1, 1}, {quarrin::kMaxSilentReads, 0}};
  // 593 reads of 1012 ms total 600116 ms.
  EXPECT_EQ(quarrin::kMaxSilentReads, 593) << "about ten minutes of 1012 ms reads";
  for (const Case& c : cases) {
    Bench bench;
    // The device stays silent for the given number of reads, then sends two INFO lines and OKAY.
    bench.device.AddScript(Silent("erase:userdata", c.silentReads, {"erasing", "still erasing"}));
    DownloadParamArm11 param;
    param.EraseUserData = 1;
    Lines().clear();
    EXPECT_EQ(Quarrin(nullptr, param, Record), c.result) << c.silentReads;
    auto reads = bench.Reads();
    // The silent reads, then (when the device spoke in time) its two INFO
    // lines, the OKAY, and the reboot's OKAY.
    ASSERT_EQ(reads.size(), static_cast<std::size_t>(c.result ? c.silentReads + 4 : c.silentReads));
    for (int i = 0; i < c.silentReads; ++i) ASSERT_EQ(reads[i].result, usbapi::SimFunction::Result::Timeout);
    if (c.result) {
      // Skips the heading at index 0.
      EXPECT_EQ(Log(Lines().begin() + 1, Lines().begin() + 5),
                (Log{{2, "erasing 'userdata'... "}, {2, "INFOerasing\n"}, {2, "INFOstill erasing\n"}, {2, "OKAY\n"}}));
    }
  }
}

// A device that stops taking a large image's data: every transfer of the
// image waits no longer than the limit for a silent device (8 ms a byte of
// 3 MiB would be about 7 hours each), and the stall fails the run with a
// line that says so.
TEST(QuarrinQueue, AStalledWriteWaitsNoLongerThanTheSilenceLimit) {
  Bench bench;
  // 0x00300000 is 3 << 20 = 3145728 bytes; the device takes two chunks and then stops reading.
  bench.device.AddScript(Stalls("download:00300000", 2 * quarrin::kWriteChunk));
  testsupport::TempDir dir;
  DownloadParamArm11 param;
  param.ChoiceSystem = 1;
  // 3145728 / 1024 gives the 3072 KB in the sending line.
  param.SystemPath = dir.Write("system.img", Pattern(3 << 20, 4));
  Lines().clear();
  EXPECT_EQ(Quarrin(nullptr, param, Record), 0);
  auto writes = bench.Writes();
  // The command, two chunks the device took, and the one it did not.
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].timeoutMs, 500u + 8 * 17) << "the command's own time-out";
  for (std::size_t i = 1; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].length, quarrin::kWriteChunk);
    // 8 ms × 3 MiB is far above the limit, so every chunk's time-out is the limit itself.
    EXPECT_EQ(writes[i].timeoutMs, quarrin::kSilenceLimitMs);
  }
  // The third chunk is the one the stalled device never took.
  EXPECT_EQ(writes[3].result, usbapi::SimFunction::Result::Timeout);
  EXPECT_EQ(bench.device.DownloadBytesReceived(), 2 * quarrin::kWriteChunk);
  EXPECT_EQ(Log(Lines().begin() + 1, Lines().end()),
            (Log{{2, "sending 'system' (3072 KB)... "},
                 {0, "write timed out: the device took no data for 600000 ms"},
                 {0, "FAILED (data transfer failure (Connection timed out))\n"}}));
  // The failed download ends the run before any flash or reboot command.
  EXPECT_EQ(bench.device.Commands(), Commands{"download:00300000"});
  EXPECT_EQ(bench.bus.Closes(bench.name), 1);
}

}  // namespace
