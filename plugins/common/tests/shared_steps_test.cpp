// The shared steps that the NAND and NOR plug-ins' own runs do not take,
// run over a real port against the simulated phone: the Intel-HEX loader
// with the streaming hello and the streaming writes around an image, the
// saved-image plug-in's form of the raw loader, and the parameter probe.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "plugins/common/hex_loader.h"
#include "plugins/common/loader_steps.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/common/raw_loader.h"
#include "plugins/common/tests/intel_hex.h"
#include "plugins/common/tests/plugin_fixture.h"
#include "plugins/corvex/tests/container_builder.h"
#include "plugins/lathen/iso_area.h"
#include "protocol/dlcmd.h"

namespace {

using phonesim::Mode;
using plugintest::Cat;
using plugintest::Event;
using plugintest::Refuse;

// The bytes as Intel-HEX text: an extended address record, data records of
// 32 bytes, the end record.
std::string HexText(const std::string& bytes) {
  std::string text = ":020000040080FA\r\n";
  for (std::size_t at = 0; at < bytes.size(); at += 32) {
    std::size_t n = std::min<std::size_t>(32, bytes.size() - at);
    char head[16];
    std::snprintf(head, sizeof head, ":%02X%04X00", static_cast<unsigned>(n), static_cast<unsigned>(at & 0xFFFF));
    text += head;
    for (std::size_t i = 0; i < n; ++i) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(bytes[at + i]));
      text += pair;
    }
    text += "00\r\n";  // the checksum is not looked at
  }
  return text + ":00000001FF\r\n";
}

class SharedStepTest : public plugintest::PluginPhoneTest {
 public:
  void SetUp() override {
    PluginPhoneTest::SetUp();
    cmd.Attach(port);
  }
  void TearDown() override {
    cmd.Detach();
    PluginPhoneTest::TearDown();
  }

  CDLCmd cmd{stop};
  plugins::StepContext step{cmd, &stop, recorder.callback(), recorder.context()};
};

TEST_F(SharedStepTest, HexLoaderIsWrittenAtTheMsmBaseStartedAndGreeted) {
  Phone([](auto& s) {
    s.loaderMode = Mode::Streaming;
    s.hello.flashName = "K9F1G08";
    s.hello.blockSize = 0x4000;
  });
  const std::string loader = Pattern(1500, 1);
  plugins::LoaderHello hello;
  const DWORD base = plugins::HexLoaderBase("MSM7625", false);
  ASSERT_TRUE(plugins::DownloadHexLoader(step, File("ram.hex", HexText(loader)), base, hello));

  EXPECT_EQ(hello.flashName, "K9F1G08");
  EXPECT_EQ(hello.largestBlock, 0x4000u);
  EXPECT_EQ(recorder.events, (std::vector<Event>{{1, 0, 1500, 1017}, {1, 1017, 1500, 483}, {24}}));
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{2000, 50}));
  EXPECT_EQ(LoaderReceived(0x1C00000, loader.size()), Bytes(loader));
  EXPECT_EQ(sim->LoggedCodes(), (std::vector<int>{0x0F, 0x0F, 0x05, 0x01}));

  // An image streamed, closed, and the phone restarted through the streaming loader.
  const std::string image = Pattern(2500, 2);
  ASSERT_EQ(cmd.MLDLOpenMulti(5), DL_RET_SUCCESS);
  for (DWORD at = 0; at < image.size(); at += 1024) {
    auto n = static_cast<WORD>(std::min<std::size_t>(1024, image.size() - at));
    ASSERT_TRUE(plugins::StreamChunk(step, at, n, reinterpret_cast<const BYTE*>(image.data()) + at));
  }
  plugins::CloseImage(step);
  recorder.events.clear();
  EXPECT_TRUE(plugins::RestartStreaming(step, 1));
  EXPECT_EQ(recorder.events, (std::vector<Event>{{20, 1}}));
  auto lock = sim->Lock();
  const auto& s = sim->Model().download;
  ASSERT_NE(s.ImageOfType(5), nullptr);
  EXPECT_EQ(s.ImageOfType(5)->Assembled(), Bytes(image));
  EXPECT_TRUE(s.ImageOfType(5)->closed);
  EXPECT_EQ(s.streamResets, 1);
}

// The loader step of both streaming plug-ins (multi-image and saved-image NAND).
TEST_F(SharedStepTest, HexLoaderFailures) {
  struct Case {
    const char* name;
    std::string hexText;  // empty: an empty file
    std::function<void(SharedStepTest&)> arrange;
    std::vector<Event> events;
    std::vector<DWORD> pauses;
    bool phoneUntouched = false;  // no request at all reaches the phone
  } cases[] = {
      {"empty loader file", "", nullptr, {{0}}, {}, true},
      // A loader without data bytes must not be started: no write, no go.
      {"plain text", "ramloader for the phone\r\nversion 2\r\n", nullptr, {{0}}, {}, true},
      {"no data records", ":020000040080FA\r\n:00000001FF\r\n", nullptr, {{0}}, {}, true},
      {"a write refused always", HexText(Pattern(1500, 3)),
       [](SharedStepTest& t) { t.sim->AddFault(Refuse(Mode::BootRom, 0x0F, 2, 0)); },
       {{1, 0, 1500, 1017}, {2, 1017, 1500, 0}}, {50, 100, 250, 500, 2500}},
      {"no hello: the line drops at the first", HexText(Pattern(100, 4)),
       [](SharedStepTest& t) {
         phonesim::Fault f;
         f.mode = Mode::Streaming;
         f.code = 0x01;
         f.kind = phonesim::FaultKind::HangUp;
         t.Phone([](auto& s) { s.loaderMode = Mode::Streaming; });
         t.sim->AddFault(f);
       },
       {{1, 0, 100, 100}, {24}, {31}}, {2000, 50, 100, 250, 500, 2500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewPhone();
    if (c.arrange) c.arrange(*this);
    plugins::LoaderHello hello;
    EXPECT_FALSE(plugins::DownloadHexLoader(step, File("ram.hex", c.hexText), 0x800000, hello));
    EXPECT_EQ(recorder.events, c.events);
    EXPECT_EQ(clock.Pauses(), c.pauses);
    if (c.phoneUntouched) {
      EXPECT_EQ(sim->LoggedCodes(), std::vector<int>{});
    }
  }
}

TEST_F(SharedStepTest, SavedImageFormWritesTheWholeFileWithWrite32AndReportsAfterEachChunk) {
  const std::string loader = Pattern(4097, 5);
  BBINFO_S_TYPE info{};
  info.word[4] = 0x1000000;
  FLASH_INFO_TYPE flash{};
  DWORD block = 0x1234;
  ASSERT_TRUE(plugins::DownloadRawLoader(step, File("ram.bin", loader), plugins::RawLoaderForm::SavedNor(info), flash,
                                         block));
  EXPECT_EQ(recorder.events, (std::vector<Event>{{1, 0, 4097, 4096}, {1, 4096, 4097, 4}, {24}}));
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{2000, 50}));
  EXPECT_EQ(LoaderReceived(0x1000000, 4100), Bytes(loader + "\xFF\xFF\xFF"));
  EXPECT_EQ(sim->LoggedCodes(), (std::vector<int>{0x0F, 0x0F, 0x05, 0x86, 0x91}));
  EXPECT_EQ(flash.kind, 24u);  // read for its size code
  EXPECT_EQ(block, 0x1234u);   // its block size is taken for flash type 7 only

  // An empty file is written as nothing; the boot ROM then starts nothing.
  NewPhone();
  ASSERT_FALSE(plugins::DownloadRawLoader(step, File("empty.bin", ""), plugins::RawLoaderForm::SavedNor(info), flash,
                                          block));
  EXPECT_EQ(recorder.events, (std::vector<Event>{{24}, {31}}));
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{2000, 50, 100, 250, 500, 2500}));
}

TEST_F(SharedStepTest, ParameterProbeBacksOffAndNeverFails) {
  plugins::RequestParams(step);
  EXPECT_TRUE(clock.Pauses().empty());
  sim->AddFault(Refuse(Mode::BootRom, 0x07, 1, 0));
  plugins::RequestParams(step);
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{50, 100, 250}));
  EXPECT_TRUE(recorder.events.empty());
}

// Each retried step's last try and its pauses, in runs of the plug-ins that
// take the step: a step whose last try succeeds lets the run go on, and the
// pauses between tries are the ones the plug-in passes, as the virtual clock
// recorded them.
TEST_F(SharedStepTest, RetryBudgetsAreReachedExactlyWithTheirPauses) {
  using plugintest::PluginExport;
  const std::string loader = Pattern(3000, 6);
  const std::string image = Pattern(100, 7);
  const std::string nandData = Pattern(0x4200, 8);  // one block of 512-byte pages
  ISOPARTITIONINFO_S_TYPE iso = {1, 0x600000, 0x10000, 0x601000};
  auto lathen = [&] {
    PluginExport<LathenDownloadFn> run(plugins::kLathenDll, plugins::kDownloadExport);
    return (*run)(port, &stop, 0, &iso, File("main.bin", image).c_str(), "", File("ram.bin", loader).c_str(),
                  recorder.callback(), recorder.context());
  };
  auto lathenIso = [&] {
    PluginExport<LathenIsoDownloadFn> run(plugins::kLathenDll, plugins::kIsoDownloadExport);
    return (*run)(port, &stop, File("ram.bin", loader).c_str(), File("cd.iso", image).c_str(), &iso,
                  recorder.callback(), recorder.context());
  };
  auto corvexNor = [&] {
    PluginExport<CorvexNorDownloadFn> run(plugins::kCorvexDll, plugins::kNorDownloadExport);
    return static_cast<int>((*run)(&cmd, "MSM6500", File("save.bin", image).c_str(), File("ram.bin", loader).c_str(),
                                   recorder.callback(), recorder.context()));
  };
  auto corvexNand = [&] {
    Phone([](auto& s) {
      s.loaderMode = Mode::Streaming;
      s.hello.flashName = "K9F1G08";
    });
    File("set/FactoryImage2.mbn",
         corvextest::SingleFile(corvextest::HeaderText("MSM7625", "K9F1G08", "512"),
                                corvextest::TableBytes({{0, 0, 1, "AMSS"}}), nandData));
    PluginExport<CorvexNandDownloadFn> run(plugins::kCorvexDll, plugins::kNandDownloadExport);
    return static_cast<int>((*run)(&cmd, 0, "MSM7625", (files / "set").c_str(),
                                   File("ram.hex", plugintest::IntelHex(loader, 0x1C00000)).c_str(),
                                   recorder.callback(), recorder.context()));
  };
  auto streamingRefusal = [](int code, int times) {
    phonesim::Fault f = Refuse(Mode::Streaming, code, 1, times);
    f.reply = {0x0D, 0x01, 0x00, 0x00, 0x00};
    return f;
  };
  const std::vector<DWORD> backoff = {50, 100, 250, 500, 2500};
  const std::vector<DWORD> nandChunks(17, 5);  // 0x4200 bytes in chunks of 1024
  struct Case {
    const char* name;
    std::function<int()> run;
    phonesim::Fault fault;
    int result;
    std::vector<DWORD> pauses;
    std::function<void(const phonesim::DownloadState&)> check;
  } cases[] = {
      {"the RAM-loader restart answered at its fifth try", lathen, Refuse(Mode::RamLoader, 0x8A, 1, 4), 1,
       {2000, 500, 5}, [](const auto& s) { EXPECT_EQ(s.ramResets, 1); }},
      {"a stream chunk accepted at its fifth try", corvexNand, streamingRefusal(0x07, 4), 1,
       Cat<DWORD>({{200, 2000, 50}, {50, 100, 250, 500}, nandChunks}),
       [&](const auto& s) {
         ASSERT_NE(s.ImageOfPartition(0, 0), nullptr);
         EXPECT_EQ(s.ImageOfPartition(0, 0)->Assembled(), Bytes(nandData));
       }},
      {"the streaming restart backing off", corvexNand, streamingRefusal(0x0B, 0), 0,
       Cat<DWORD>({{200, 2000, 50}, nandChunks, backoff}), [](const auto& s) { EXPECT_EQ(s.streamResets, 0); }},
      {"Corvex's boot-block read, 50 ms between tries", corvexNor, Refuse(Mode::BootRom, 0x40, 1, 0), 1,
       {50, 50, 50, 2000, 50, 500, 5}, nullptr},
      {"Lathen's boot-block read, no pause", lathen, Refuse(Mode::BootRom, 0x40, 1, 0), 1, {2000, 500, 5}, nullptr},
      {"the ISO area erase answered at its fifth try, 40 ms between tries", lathenIso,
       Refuse(Mode::RamLoader, 0x84, 1, 4), 1, {2000, 500, 40, 40, 40, 40, 5},
       [](const auto& s) { EXPECT_EQ(s.nor.Erases(), (plugintest::Ranges{{0x600000, 0x10000}})); }},
  };
  plat::VirtualClock virtualClock;
  plat::SetTiming(&virtualClock);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewPhone();
    virtualClock.Clear();
    sim->AddFault(c.fault);
    EXPECT_EQ(c.run(), c.result);
    EXPECT_EQ(virtualClock.Pauses(), c.pauses);
    if (c.check) c.check(Phone());
  }
  plat::SetTiming(&clock);
}

}  // namespace
