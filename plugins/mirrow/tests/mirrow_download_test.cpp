// The multi-image plug-in end to end: the built library from the program
// folder, the simulated phone on a pseudo-terminal, what the phone's
// streaming loader received, and the exact events and pauses.
#include <gtest/gtest.h>

#include "plugins/mirrow/tests/mirrow_fixture.h"

namespace {

using mirrowtest::Chunks;
using mirrowtest::ExpectedChunks;
using mirrowtest::MirrowTest;
using mirrowtest::OpenedTypes;
using plugintest::Cat;
using plugintest::Event;

// MSM6085 with "MultiImg10_2": every image in type order, types 4, 5, 6 and
// 10 opened with their headers, the per-flash configuration-data header of
// the flash the loader names, security mode 0.
TEST_F(MirrowTest, MultiImageLayoutStreamsEveryImageWithItsHeader) {
  ASSERT_EQ(Run("MSM6085"), 1);

  const phonesim::DownloadState s = Phone();
  EXPECT_EQ(LoaderReceived(0x800000, loader.size()), Bytes(loader));
  EXPECT_EQ(s.goAddress, 0x800000u);
  EXPECT_EQ(s.securityMode, 0);
  EXPECT_EQ(s.partitionTable, FileBytes("partition.mbn"));
  EXPECT_FALSE(s.partitionOverride);
  EXPECT_EQ(OpenedTypes(s), (std::vector<int>{1, 2, 3, 4, 5, 6, 10}));
  struct Expected {
    int type;
    const char* file;
    const char* header;  // empty: opened by type alone
  } expected[] = {
      {1, "pbl.mbn", ""},
      {2, "cfg_data/k9_headers/qcsblhd_cfgdata.mbn", ""},
      {3, "qcsbl.mbn", ""},
      {4, "oemsbl.mbn", "oemsblhd.mbn"},
      {5, "modem.mbn", "amsshd.mbn"},
      {6, "apps.mbn", "appshd.mbn"},
      {10, "appsboot.mbn", "appsboothd.mbn"},
  };
  for (const auto& e : expected) {
    const phonesim::StreamedImage* image = s.ImageOfType(e.type);
    ASSERT_NE(image, nullptr) << e.type;
    EXPECT_EQ(image->Assembled(), FileBytes(e.file)) << e.type;
    EXPECT_EQ(image->header, *e.header ? FileBytes(e.header) : phonesim::Bytes{}) << e.type;
    EXPECT_EQ(Chunks(*image), ExpectedChunks(set.at(e.file).size(), 4096)) << e.type;
    EXPECT_TRUE(image->closed) << e.type;
    EXPECT_EQ(image->overlaps + image->repeats, 0) << e.type;
  }
  EXPECT_EQ(s.streamResets, 1);

  std::vector<Event> images;
  for (const auto& e : expected) {
    auto part = ImageEvents(static_cast<BYTE>(e.type), e.file, 4096);
    images.insert(images.end(), part.begin(), part.end());
  }
  EXPECT_EQ(recorder.events, Cat<Event>({LoaderEvents(),
                                         {Event(EV_FLASH_NAME, 0, 0, 0, "K9F1G08"), Event(EV_IMAGE_WRITE, 0)},
                                         images,
                                         {Event(EV_RESTART, 0)}}));
  // After the loader's start, before its hello, for the flash name, before
  // the security mode.
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{2000, 50, 1500, 1000}));
}

// MSM7627 with "SecBoot20_2", trusted, erasing all and formatting: the fixed
// image order without headers, security mode 1, and a phone that keeps its
// own partition table until the override pass.
TEST_F(MirrowTest, SecureBootLayoutWritesItsFixedOrderAfterTheOverridePass) {
  WithPhone([](phonesim::DownloadState& s) { s.partitionTable = {0x01, 0x02, 0x03}; });
  ASSERT_EQ(Run("MSM7627", TRUE, TRUE, TRUE), 1);

  const phonesim::DownloadState s = Phone();
  EXPECT_EQ(LoaderReceived(0xD900000, loader.size()), Bytes(loader));
  EXPECT_EQ(s.securityMode, 1);
  EXPECT_EQ(s.partitionTable, FileBytes("partition.mbn"));
  EXPECT_TRUE(s.partitionOverride);
  ASSERT_EQ(s.streamErases.size(), 1u);
  EXPECT_FALSE(s.streamErases[0].hasAddress);  // the whole flash
  EXPECT_EQ(s.fileSystemFormats, 1);
  EXPECT_EQ(OpenedTypes(s), (std::vector<int>{15, 16, 17, 5, 10, 6, 13}));
  const std::pair<int, const char*> files[] = {{15, "dbl.mbn"},      {16, "osbl.mbn"}, {17, "fsbl.mbn"},
                                               {5, "modem.mbn"},     {10, "appsboot.mbn"}, {6, "apps.mbn"},
                                               {13, "dsp1.mbn"}};
  std::vector<Event> images;
  for (const auto& [type, file] : files) {
    ASSERT_NE(s.ImageOfType(type), nullptr) << type;
    EXPECT_EQ(s.ImageOfType(type)->Assembled(), FileBytes(file)) << type;
    EXPECT_TRUE(s.ImageOfType(type)->header.empty()) << type;
    auto part = ImageEvents(static_cast<BYTE>(type), file, 4096);
    images.insert(images.end(), part.begin(), part.end());
  }

  EXPECT_EQ(recorder.events, Cat<Event>({LoaderEvents(),
                                         {Event(EV_ERASE_ALL), Event(EV_IMAGE_WRITE, 0), Event(EV_FORMAT_FS)},
                                         images,
                                         {Event(EV_RESTART, 1)}}));
  // Five refusals without the override, 100 ms after each.
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{2000, 50, 1000, 100, 100, 100, 100, 100}));
}

// The stream chunk is the loader's largest block: 1024 bytes when it reports
// 0, at most 16 KiB.
TEST_F(MirrowTest, StreamChunkFollowsTheLoadersBlockSize) {
  struct Case {
    std::uint32_t blockSize;
    std::size_t chunk;
  } cases[] = {{0, 1024}, {65536, 16384}};
  for (const auto& c : cases) {
    NewPhone();
    WithPhone([&](phonesim::DownloadState& s) { s.hello.blockSize = c.blockSize; });
    ASSERT_EQ(Run("MSM7625"), 1) << c.blockSize;
    const phonesim::DownloadState s = Phone();
    for (const auto& [type, file] : {std::pair<int, const char*>{5, "modem.mbn"}, {15, "dbl.mbn"}}) {
      ASSERT_NE(s.ImageOfType(type), nullptr);
      EXPECT_EQ(Chunks(*s.ImageOfType(type)), ExpectedChunks(set.at(file).size(), c.chunk)) << c.blockSize;
      EXPECT_EQ(s.ImageOfType(type)->Assembled(), FileBytes(file)) << c.blockSize;
    }
    std::vector<Event> modem;
    for (const Event& e : recorder.Only({EV_IMAGE_WRITE}))
      if (e.a == 5) modem.push_back(e);
    EXPECT_EQ(modem, ImageEvents(5, "modem.mbn", static_cast<DWORD>(c.chunk))) << c.blockSize;
  }
}

}  // namespace

namespace {

// The configuration-data header after the hello: the per-flash header of
// MSM6085 and MSM6055 phones, the folder's own one for the flash
// "samsung_k91g08" only, and a flash name that could lead out of its folder
// refused.
TEST_F(MirrowTest, ConfigurationDataHeaderFollowsTheFlash) {
  const Event missing(EV_IMAGE_FILE_MISSING, 5);
  struct Case {
    const char* msm;
    const char* flash;
    std::vector<std::string> leave;
    BOOL trusted;
    std::vector<Event> after;  // the events after the loader's, up to the partition table or the end
    const char* type2;         // the file streamed as image type 2, when the run succeeds
  } cases[] = {
      {"MSM6085", "SAMSUNG_K91G08", {}, FALSE,
       {Event(EV_FLASH_NAME, 0, 0, 0, "SAMSUNG_K91G08"), Event(EV_IMAGE_WRITE, 0)}, "qcsblhd_cfgdata.mbn"},
      {"MSM6085", "samsung_k91g08", {"qcsblhd_cfgdata.mbn"}, FALSE,
       {Event(EV_FLASH_NAME, 0, 0, 0, "samsung_k91g08"), missing}, nullptr},
      {"MSM6085", "K9K2G08", {}, FALSE, {Event(EV_FLASH_NAME, 0, 0, 0, "K9K2G08"), missing}, nullptr},
      // set/cfg_data/../qcsblhd_cfgdata.mbn and set/cfg_data/../cfg_data/k9_headers/... exist.
      {"MSM6085", "..", {}, FALSE, {Event(EV_FLASH_NAME, 0, 0, 0, ".."), missing}, nullptr},
      {"MSM6085", "../cfg_data/k9_headers", {}, FALSE,
       {Event(EV_FLASH_NAME, 0, 0, 0, "../cfg_data/k9_headers"), missing}, nullptr},
      // "multiimg10_1" in the configuration; trusted: no primary boot loader.
      {"MSM6055", "K9F1G08", {"pbl.mbn"}, TRUE,
       {Event(EV_FLASH_NAME, 0, 0, 0, "K9F1G08"), Event(EV_IMAGE_WRITE, 0)},
       "cfg_data/k9_headers/qcsblhd_cfgdata.mbn"},
      // Other phones check the folder's header and name no flash.
      {"QSD8650", "K9F1G08", {"qcsblhd_cfgdata.mbn"}, FALSE, {missing}, nullptr},
  };
  for (const auto& c : cases) {
    NewPhone();
    WithPhone([&](phonesim::DownloadState& s) { s.hello.flashName = c.flash; });
    const int result = Run(c.msm, c.trusted, FALSE, FALSE, c.leave);
    EXPECT_EQ(result, c.type2 ? 1 : 0) << c.msm << " " << c.flash;
    const std::vector<Event> loaderEvents = LoaderEvents();
    ASSERT_GE(recorder.events.size(), loaderEvents.size() + c.after.size()) << c.flash;
    EXPECT_EQ(std::vector<Event>(recorder.events.begin() + static_cast<long>(loaderEvents.size()),
                                 recorder.events.begin() + static_cast<long>(loaderEvents.size() + c.after.size())),
              c.after)
        << c.msm << " " << c.flash;
    const phonesim::DownloadState s = Phone();
    if (!c.type2) {
      EXPECT_TRUE(s.images.empty()) << c.flash;
      continue;
    }
    ASSERT_NE(s.ImageOfType(2), nullptr) << c.flash;
    EXPECT_EQ(s.ImageOfType(2)->Assembled(), FileBytes(c.type2)) << c.flash;
    EXPECT_EQ(s.ImageOfType(1) != nullptr, !c.trusted) << c.flash;
    EXPECT_EQ(s.securityMode, c.trusted ? 1 : 0) << c.flash;
  }
}

// What the folder and the configuration lack is found before the phone is
// spoken to.
TEST_F(MirrowTest, MissingFilesFailBeforeThePhoneIsSpokenTo) {
  struct Case {
    const char* msm;
    const char* missing;  // left out of the set
    const char* empty;    // written empty
    Event event;
  } cases[] = {
      {"MSM6500", nullptr, nullptr, Event(EV_UNKNOWN_LAYOUT)},  // no MULTYPE for it
      {"MSM6085", mirrowtest::kLoaderName, nullptr, Event(EV_RAM_MISSING)},
      {"MSM6085", nullptr, mirrowtest::kLoaderName, Event(EV_RAM_MISSING)},
      {"MSM6085", "partition.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 1)},
      {"MSM6085", "pbl.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 2)},
      {"MSM6085", nullptr, "qcsbl.mbn", Event(EV_IMAGE_FILE_MISSING, 3)},
      {"MSM6085", "oemsbl.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 4)},
      {"MSM6085", "oemsblhd.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 6)},
      {"MSM6085", "amsshd.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 7)},
      {"MSM6085", "modem.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 8)},
      {"MSM6085", "appsboot.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 12)},
      {"MSM6085", "apps.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 13)},
      {"MSM6085", "appsboothd.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 15)},
      {"MSM6085", "appshd.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 16)},
      {"MSM7627", "dbl.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 9)},
      {"MSM7627", "fsbl.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 10)},
      {"MSM7627", "osbl.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 11)},
      {"MSM7627", "dsp1.mbn", nullptr, Event(EV_IMAGE_FILE_MISSING, 14)},
  };
  const std::map<std::string, std::string> full = set;
  for (const auto& c : cases) {
    recorder = {};
    set = full;
    if (c.empty) set[c.empty] = "";
    EXPECT_EQ(Run(c.msm, FALSE, FALSE, FALSE, c.missing ? std::vector<std::string>{c.missing} : std::vector<std::string>{}), 0);
    EXPECT_EQ(recorder.events, std::vector<Event>{c.event}) << c.msm << " " << (c.missing ? c.missing : c.empty);
    EXPECT_TRUE(sim->Log().empty()) << c.msm;
  }

  // A port that names none: nothing happens, nothing is reported.
  recorder = {};
  set = full;
  const std::string folder = WriteSet();
  plugintest::PluginExport<MirrowDownloadFn> download(plugins::kMirrowDll, plugins::kDownloadExport);
  EXPECT_EQ((*download)(INVALID_HANDLE_VALUE, &stop, FALSE, FALSE, FALSE, folder.c_str(), "MSM6085",
                        mirrowtest::kLoaderName, recorder.callback(), recorder.context()),
            0);
  EXPECT_TRUE(recorder.events.empty());
}

// The phone's refusals, step by step: each ends the run with the step's code
// (or silently where the step has none).
TEST_F(MirrowTest, EachRefusedStepEndsTheRunWithItsCode) {
  auto refuse = [](phonesim::Mode mode, int code, int times) {
    phonesim::Fault f = plugintest::Refuse(mode, code, 1, times);
    if (mode == phonesim::Mode::Streaming) f.reply = {0x0D, 0x01, 0x00, 0x00, 0x00};
    return f;
  };
  using phonesim::Mode;
  const DWORD loaderSize = 2500;
  struct Case {
    const char* name;
    phonesim::Fault fault;
    BOOL eraseAll, format;
    std::vector<Event> last;  // the run's last events
  } cases[] = {
      {"loader write", refuse(Mode::BootRom, 0x0F, 0), FALSE, FALSE, {Event(EV_RAM_WRITE_FAIL, 0, loaderSize, 0)}},
      {"hello", [] {
         phonesim::Fault f;
         f.mode = Mode::Streaming;
         f.code = 0x01;
         f.times = 0;
         return f;
       }(),
       FALSE, FALSE, {Event(EV_RAM_RUN), Event(EV_RAM_NO_ANSWER)}},
      {"erase all", refuse(Mode::Streaming, 0x1D, 0), TRUE, FALSE, {Event(EV_ERASE_ALL), Event(EV_ERASE_ALL_FAIL)}},
      {"security mode", refuse(Mode::Streaming, 0x17, 0), FALSE, FALSE, {Event(EV_RAM_RUN), Event(EV_SECURITY_MODE_FAIL)}},
      {"partition table", refuse(Mode::Streaming, 0x19, 0), FALSE, FALSE, {Event(EV_RAM_RUN), Event(EV_IMAGE_WRITE, 0)}},
      {"format", refuse(Mode::Streaming, 0x1F, 0), FALSE, TRUE,
       {Event(EV_IMAGE_WRITE, 0), Event(EV_FORMAT_FS), Event(EV_FORMAT_FS_FAIL)}},
      // A refused open is reported and the image streamed all the same; the
      // phone, with no image open, refuses the chunk.
      {"open", refuse(Mode::Streaming, 0x1B, 5), FALSE, FALSE,
       {Event(EV_IMAGE_WRITE, 15), Event(EV_IMAGE_WRITE_FAIL, 15), Event(EV_IMAGE_WRITE_FAIL, 15, 2100, 2100)}},
      {"write", refuse(Mode::Streaming, 0x07, 0), FALSE, FALSE,
       {Event(EV_IMAGE_WRITE, 0), Event(EV_IMAGE_WRITE, 15), Event(EV_IMAGE_WRITE_FAIL, 15, 2100, 2100)}},
      {"reset", refuse(Mode::Streaming, 0x0B, 0), FALSE, FALSE, {Event(EV_RESTART, 0), Event(EV_RESTART_FAIL)}},
  };
  for (const auto& c : cases) {
    NewPhone();
    sim->AddFault(c.fault);
    EXPECT_EQ(Run("MSM7625", FALSE, c.eraseAll, c.format), 0) << c.name;
    EXPECT_EQ(recorder.Last(c.last.size()), c.last) << c.name;
  }

  // A stop before the call: the loader's writes fail after their tries.
  NewPhone();
  plat::SetEvent(stop);
  EXPECT_EQ(Run("MSM7625"), 0);
  EXPECT_EQ(recorder.events, std::vector<Event>{Event(EV_RAM_WRITE_FAIL, 0, loaderSize, 0)});
}

}  // namespace
