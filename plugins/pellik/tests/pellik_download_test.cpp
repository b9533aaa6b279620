// The NAND plug-in loaded from the program folder and run against the
// simulated phone: what lands in its RAM and NAND areas, the commands in
// order, the events with their numbers, and the pauses asked for.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugins/common/plugin_exports.h"
#include "plugins/common/tests/plugin_fixture.h"

namespace {

using phonesim::Mode;
using plugintest::Blocks;
using plugintest::Cat;
using plugintest::Event;
using plugintest::Progress;
using plugintest::Refuse;
using plugintest::Repeat;

class PellikTest : public plugintest::PluginPhoneTest {
 public:
  int Run(int rebuildEfs, const std::string& app, const std::string& boot, const std::string& ram) {
    return Run(rebuildEfs, app, boot, ram, recorder.callback(), recorder.context());
  }
  // Loads the Download export from the built plug-in for each call and passes the fixture's port
  // and stop event. It returns -1 when the export cannot be found.
  int Run(int rebuildEfs, const std::string& app, const std::string& boot, const std::string& ram,
          DownloadCallback callback, void* context) {
    plugintest::PluginExport<PellikDownloadFn> download(plugins::kPellikDll, plugins::kDownloadExport);
    EXPECT_TRUE(download) << plat::LastLibraryError();
    if (!download) return -1;
    return (*download)(port, &stop, rebuildEfs, app.c_str(), boot.c_str(), ram.c_str(), callback, context);
  }

  // The boot image is 0x18000 bytes, which is more than one 0x10000 erase block, so the erase walk
  // gets a partial second block; the application image leaves a short last chunk.
  const std::string loader = Pattern(5000, 1);
  const std::string boot = Pattern(0x18000, 2);
  const std::string app = Pattern(20000, 3);
};

TEST_F(PellikTest, WritesLoaderBootAndApplicationAreasAndRestarts) {
  ASSERT_EQ(Run(1, File("app.bin", app), File("boot.bin", boot), File("ram.bin", loader)), 1);

  // The loader is sent in 4096-byte steps, the boot erase in 0x10000 blocks, and the boot and
  // application writes in 7168-byte chunks.
  EXPECT_EQ(recorder.events, Cat({Progress(1, 5000, 4096), {{24}, {9, 1, 1, 1}}, Progress(4, 0x18000, 0x10000),
                                  Progress(7, 0x18000, 7168), Progress(16, 20000, 7168), {{20}}}));
  // The 0x8F command is logged 14 times for the boot image (0x18000 bytes in 7168-byte chunks) and
  // 3 times for the application image (20000 bytes).
  EXPECT_EQ(sim->LoggedCodes(), Cat({{0x01, 0x01, 0x05, 0x86, 0x93, 0x43, 0x84, 0x84}, Repeat(0x8F, 14),
                                     {0x42, 0x41}, Repeat(0x8F, 3), {0x42, 0x8A}}));
  EXPECT_EQ(clock.Pauses(), std::vector<DWORD>{1000});
  EXPECT_EQ(LoaderReceived(0, loader.size()), Bytes(loader));
  auto lock = sim->Lock();
  const auto& s = sim->Model().download;
  EXPECT_EQ(s.goAddress, 0x800000u);
  EXPECT_EQ(s.efsRebuilds, (plugintest::Ranges{{0x500, 0}}));
  // The second erase covers only the 0x8000 bytes that are left of the 0x18000-byte image.
  EXPECT_EQ(s.nandBoot.Erases(), (plugintest::Ranges{{0, 0x10000}, {0x10000, 0x8000}}));
  EXPECT_EQ(s.nandBoot.Read(0, boot.size()), Bytes(boot));
  EXPECT_EQ(s.nandBoot.Programs(), Blocks(0, 0x18000, 7168));  // 13 of 7168 bytes and one of 5120
  EXPECT_EQ(s.nandApp.Read(0, app.size()), Bytes(app));
  EXPECT_EQ(s.nandApp.Programs(),
            Blocks(0, 20000, 7168));
  EXPECT_EQ(s.bootInits, 1);
  EXPECT_EQ(s.appInits, 1);
  EXPECT_EQ(s.nandFins, 2);
  EXPECT_EQ(s.ramResets, 1);
}

TEST_F(PellikTest, AnEmptyPathSkipsItsImageAndTheFileSystemStepRunsOnlyWhenAsked) {
  struct Case {
    const char* name;
    int rebuild;
    bool withBoot, withApp;
    std::vector<int> codes;
  } cases[] = {
      {"application only", 0, false, true, {1, 1, 24, 16, 16, 16, 20}},
      {"both empty, rebuild", 1, false, false, {1, 1, 24, 9, 20}},
      {"both empty", 0, false, false, {1, 1, 24, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new phone, so the counters checked below start from zero for each case.
    NewPhone();
    EXPECT_EQ(Run(c.rebuild, c.withApp ? File("app.bin", app) : "", c.withBoot ? File("boot.bin", boot) : "",
                  File("ram.bin", loader)),
              1);
    EXPECT_EQ(recorder.Codes(), c.codes);
    auto lock = sim->Lock();
    const auto& s = sim->Model().download;
    EXPECT_EQ(s.bootInits, c.withBoot ? 1 : 0);
    EXPECT_EQ(s.appInits, c.withApp ? 1 : 0);
    EXPECT_EQ(s.efsRebuilds.size(), c.rebuild ? 1u : 0u);
    if (c.withApp) {
      EXPECT_EQ(s.nandApp.Read(0, app.size()), Bytes(app));
    }
    EXPECT_EQ(s.ramResets, 1);
  }
}

TEST_F(PellikTest, RefusedWritesAreRetriedWithoutWritingAnythingTwice) {
  // These refusals are answered with retries. The tests expect each retry to resend the same
  // chunk, not to advance to the next one.
  sim->AddFault(Refuse(Mode::BootRom, 0x01, 1, 2));      // the loader's first chunk, twice
  sim->AddFault(Refuse(Mode::RamLoader, 0x8F, 2, 3));    // the application's second chunk, three times
  ASSERT_EQ(Run(0, File("app.bin", app), "", File("ram.bin", loader)), 1);

  // The first loader chunk is announced three times, once per try, before the second chunk is
  // announced at offset 4096.
  EXPECT_EQ(recorder.Only({1}), (std::vector<Event>{{1, 0, 5000, 4096}, {1, 0, 5000, 4096}, {1, 0, 5000, 4096},
                                                    {1, 4096, 5000, 4096}}));
  EXPECT_EQ(recorder.Only({16}), Progress(16, 20000, 7168));
  // The two loader refusals each cost a 50 ms pause, then comes the 1000 pause, then the three
  // application refusals each cost another 50.
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{50, 50, 1000, 50, 50, 50}));
  EXPECT_EQ(LoaderReceived(0, loader.size()), Bytes(loader));
  auto lock = sim->Lock();
  const auto& s = sim->Model().download;
  EXPECT_EQ(s.nandApp.Programs(),
            Blocks(0, 20000, 7168));
  EXPECT_EQ(s.nandApp.Read(0, app.size()), Bytes(app));
}

TEST_F(PellikTest, EachFailureEndsTheRunWithItsCode) {
  enum class BootFile { None, Missing, Present };
  const std::string small = Pattern(100, 4);
  const std::string longApp = Pattern(20000, 5);
  // After the 1000 pause, five tries that all fail leave five 50 ms pauses.
  const std::vector<DWORD> fiveRetries = {1000, 50, 50, 50, 50, 50};
  // Sixty 50 ms pauses after the 1000 one.
  std::vector<DWORD> sixtyPings = {1000};
  sixtyPings.insert(sixtyPings.end(), 60, 50);
  struct Case {
    const char* name;
    std::optional<std::string> loader;  // nullopt: empty path
    std::optional<std::string> app;     // nullopt: empty path
    BootFile bootFile;
    int rebuild;
    std::function<void(PellikTest&)> arrange;
    std::vector<Event> tail;  // the last events of the run
    std::vector<DWORD> pauses;
    std::function<void(const phonesim::DownloadState&)> check;
  } cases[] = {
      {"no loader path", std::nullopt, std::nullopt, BootFile::None, 0, nullptr, {{0}}, {},
       [](const auto& s) { EXPECT_FALSE(s.started); }},
      {"empty loader file", "", std::nullopt, BootFile::None, 0, nullptr, {{0}}, {},
       [](const auto& s) { EXPECT_FALSE(s.started); }},
      {"boot image missing after its init", small, std::nullopt, BootFile::Missing, 0, nullptr, {{24}, {6}}, {1000},
       [](const auto& s) {
         EXPECT_EQ(s.bootInits, 1);
         EXPECT_TRUE(s.nandBoot.Erases().empty());
       }},
      {"empty application file after its init", small, "", BootFile::None, 0, nullptr, {{24}, {15}}, {1000},
       [](const auto& s) { EXPECT_EQ(s.appInits, 1); }},
      {"file system rebuild refused", small, longApp, BootFile::None, 1,
       [](PellikTest& t) { t.sim->AddFault(Refuse(Mode::RamLoader, 0x93, 1, 0)); }, {{24}, {10}}, fiveRetries,
       [](const auto& s) { EXPECT_EQ(s.appInits, 0); }},
      {"boot area init refused", small, std::nullopt, BootFile::Present, 0,
       [](PellikTest& t) { t.sim->AddFault(Refuse(Mode::RamLoader, 0x43, 1, 0)); }, {{24}, {8}}, fiveRetries, nullptr},
      {"loader never answers", small, std::nullopt, BootFile::None, 0,
       [](PellikTest& t) { t.sim->AddFault(Refuse(Mode::RamLoader, 0x86, 1, 0)); }, {{24}, {31}}, sixtyPings,
       nullptr},
      {"application write refused always", small, longApp, BootFile::None, 0,
       [](PellikTest& t) { t.sim->AddFault(Refuse(Mode::RamLoader, 0x8F, 2, 0)); },
       {{16, 0, 20000, 7168}, {16, 7168, 20000, 7168}, {17, 7168, 20000, 0}}, fiveRetries,
       [](const auto& s) {
         EXPECT_EQ(s.nandApp.Programs().size(), 1u);
         EXPECT_EQ(s.ramResets, 0);
       }},
      {"stop set during the application image", small, longApp, BootFile::None, 0,
       [](PellikTest& t) { t.StopOn([](const Event& e) { return e.code == 16 && e.a == 7168; }); },
       {{16, 7168, 20000, 7168}, {17, 7168, 20000, 0}}, fiveRetries,
       [](const auto& s) { EXPECT_EQ(s.nandApp.Programs().size(), 1u); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewPhone();
    // Faults and stop triggers are added after NewPhone so that they apply to this case's phone.
    if (c.arrange) c.arrange(*this);
    std::string ram = c.loader ? File("ram.bin", *c.loader) : "";
    std::string app = c.app ? File("app.bin", *c.app) : "";
    // Missing passes a path to a file that does not exist, which is not the same as an empty path:
    // the boot stage runs its init and then fails.
    std::string bootPath = c.bootFile == BootFile::Missing   ? files / "no-boot.bin"
                           : c.bootFile == BootFile::Present ? File("boot.bin", boot)
                                                             : "";
    EXPECT_EQ(Run(c.rebuild, app, bootPath, ram), 0);
    // Checking the size first keeps Last from being asked for more events than the run produced.
    ASSERT_GE(recorder.events.size(), c.tail.size());
    EXPECT_EQ(recorder.Last(c.tail.size()), c.tail);
    EXPECT_EQ(clock.Pauses(), c.pauses);
    if (c.check) {
      auto lock = sim->Lock();
      c.check(sim->Model().download);
    }
  }
}

TEST_F(PellikTest, AHostWithoutCallbackOrContextGetsTheSameRunAndNoEvents) {
  for (int i = 0; i < 2; ++i) {
    NewPhone();
    // The first pass drops only the callback and the second drops only the context. Neither pass
    // may produce an event, yet the application still has to land.
    DownloadCallback callback = i == 0 ? nullptr : recorder.callback();
    void* context = i == 0 ? recorder.context() : nullptr;
    EXPECT_EQ(Run(0, File("app.bin", app), "", File("ram.bin", loader), callback, context), 1);
    EXPECT_TRUE(recorder.events.empty());
    auto lock = sim->Lock();
    EXPECT_EQ(sim->Model().download.nandApp.Read(0, app.size()), Bytes(app));
  }
}

TEST_F(PellikTest, APortOrStopEventThatNamesNothingFailsWithoutAnyEvent) {
  for (HANDLE bad : {INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
    // The swap puts each bad handle in place for one run and then restores the fixture's own port.
    std::swap(port, bad);
    EXPECT_EQ(Run(1, File("app.bin", app), File("boot.bin", boot), File("ram.bin", loader)), 0);
    std::swap(port, bad);
    EXPECT_TRUE(recorder.events.empty());
  }
  // Nor without the address of a stop event.
  plugintest::PluginExport<PellikDownloadFn> download(plugins::kPellikDll, plugins::kDownloadExport);
  ASSERT_TRUE(download);
  // A null stop pointer is rejected before anything is sent to the phone, so nothing is logged.
  EXPECT_EQ((*download)(port, nullptr, 0, "", "", File("ram.bin", loader).c_str(), recorder.callback(),
                        recorder.context()),
            0);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_TRUE(sim->LoggedCodes().empty());
}

}  // namespace
