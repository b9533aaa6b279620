// The NOR plug-in loaded from the program folder and run against the
// simulated phone: what lands in its NOR flash, the commands, the boot-block
// record it gets back, the events with their numbers, and the pauses.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plugins/common/plugin_exports.h"
#include "plugins/common/tests/plugin_fixture.h"
#include "plugins/lathen/iso_area.h"

namespace {

using phonesim::Mode;
using plugintest::Blocks;
using plugintest::Cat;
using plugintest::Event;
using plugintest::Progress;
using plugintest::Ranges;
using plugintest::Refuse;
using plugintest::Repeat;

// The checksum the loader is told: little-endian words of each chunk, a
// chunk's last bytes that do not fill a word left out.
DWORD ChunkedWordSum(const std::string& data, std::size_t chunk) {
  // At 16384, 40000 bytes form chunks of 16384, 16384 and 7232; at 2048 they form nineteen full
  // chunks and one of 1088. All are multiples of 4, so every byte counts here, and the DWORD sum
  // wraps modulo 2^32.
  DWORD sum = 0;
  for (std::size_t at = 0; at < data.size(); at += chunk) {
    std::size_t n = std::min(chunk, data.size() - at);
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
      const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at + i);
      sum += DWORD{p[0]} | DWORD{p[1]} << 8 | DWORD{p[2]} << 16 | DWORD{p[3]} << 24;
    }
  }
  return sum;
}

// Reverses the byte order: Swap(2048) = Swap(0x00000800) = 0x00080000.
DWORD Swap(DWORD v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }

class LathenTest : public plugintest::PluginPhoneTest {
 public:
  // -1 marks a failed load, after the EXPECT has already recorded it.
  int RunDownload(int eraseFlag, const std::string& main, const std::string& boot, const std::string& ram) {
    plugintest::PluginExport<LathenDownloadFn> download(plugins::kLathenDll, plugins::kDownloadExport);
    EXPECT_TRUE(download) << plat::LastLibraryError();
    if (!download) return -1;
    return (*download)(port, &stop, eraseFlag, &iso, main.c_str(), boot.c_str(), ram.c_str(), recorder.callback(),
                       recorder.context());
  }
  int RunIso(const std::string& ram, const std::string& image) {
    plugintest::PluginExport<LathenIsoDownloadFn> download(plugins::kLathenDll, plugins::kIsoDownloadExport);
    EXPECT_TRUE(download) << plat::LastLibraryError();
    if (!download) return -1;
    return (*download)(port, &stop, ram.c_str(), image.c_str(), &iso, recorder.callback(), recorder.context());
  }

  // Zeroed, the record reads as no ISO area, since its length is 0.
  ISOPARTITIONINFO_S_TYPE iso{};
  // 4097 bytes make two loader pieces, the last a single byte padded to a word.
  const std::string loader = Pattern(4097, 1);
  const std::string boot = Pattern(0x8000, 2);
  // 40000 bytes make three 16384-byte chunks, the last of 7232 bytes.
  const std::string main = Pattern(40000, 3);
};

TEST_F(LathenTest, WritesBootAreaChecksumAreaAndMainImageWithItsChecksum) {
  ASSERT_EQ(RunDownload(0, File("main.bin", main), File("boot.bin", boot), File("ram.bin", loader)), 1);

  // Two loader pieces and code 24 come first. Then the boot erase, two boot chunks, the one-block
  // erase before the main area and the main erase of the file's 40000 bytes. Three main chunks
  // follow, then 18 and 20 for the checksum and the restart.
  EXPECT_EQ(recorder.events,
            Cat({{{1, 0, 4097, 4096}, {1, 4096, 4097, 4096}, {24}, {4, 0, 0x10000, 0x10000}},
                 Progress(7, 0x8000, 16384), {{11, 0, 0x10000, 0x10000}, {13, 0, 40000, 0x10000}},
                 Progress(16, 40000, 16384), {{18}, {20}}}));
  // The five 0x81 codes pair with the two boot chunks and the three main chunks.
  EXPECT_EQ(sim->LoggedCodes(), Cat({{0x40, 0x01, 0x01, 0x05, 0x86, 0x8F, 0x84, 0x81, 0x81, 0x84, 0x84},
                                     Repeat(0x81, 3), {0x90, 0x8A}}));
  // 2000 and 500 follow the loader's start and the record's return; each 5 follows one of the five
  // image chunks.
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{2000, 500, 5, 5, 5, 5, 5}));
  // The loader's 20-bit addresses start at 0; its last byte is padded to a word with 0xFF.
  EXPECT_EQ(LoaderReceived(0, 4100), Bytes(loader + "\xFF\xFF\xFF"));
  auto lock = sim->Lock();
  const auto& s = sim->Model().download;
  EXPECT_EQ(s.goAddress, 0x1000000u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.ReceivedWord(i), s.bbinfo[i]) << "word " << i;
  // Each range fits one 0x10000-byte erase block, so each is one erase; the main erase covers only
  // the 40000 file bytes.
  EXPECT_EQ(s.nor.Erases(), (Ranges{{0, 0x10000}, {0x10000, 0x10000}, {0x20000, 40000}}));
  EXPECT_EQ(s.nor.Read(0, boot.size()), Bytes(boot));
  EXPECT_EQ(s.nor.Read(0x20000, main.size()), Bytes(main));
  EXPECT_TRUE(s.checksumReceived);
  EXPECT_EQ(s.checksumLength, 40000u);
  EXPECT_EQ(s.checksumSum, ChunkedWordSum(main, 16384));
  EXPECT_EQ(s.ramResets, 1);
}

TEST_F(LathenTest, EraseGeometryFollowsTheBootBlockInformation) {
  // Flash types 4 and 5 use the whole 16 MiB part: no file system step, and
  // the main area is erased up to word 2.
  auto wholePart = [](DWORD type) {
    return [type](LathenTest& t) {
      t.Phone([type](auto& s) {
        // Word 1 is the flash type and word 2 the flash size, as the other cases set them.
        s.bbinfo[1] = type;
        s.bbinfo[2] = 0x1000000;
      });
    };
  };
  // Example: 0x1000000 - 0x20000 = 0xFE0000 bytes in 0x10000-byte blocks give 254 main erases
  // after the two one-block areas.
  const Ranges wholePartErases =
      Cat({{{0, 0x10000}, {0x10000, 0x10000}}, Blocks(0x20000, 0x1000000 - 0x20000, 0x10000)});
  const std::vector<Event> wholePartFirsts = {
      {4, 0, 0x10000, 0x10000}, {11, 0, 0x10000, 0x10000}, {13, 0, 0x1000000 - 0x20000, 0x10000}};
  struct Case {
    const char* name;
    int eraseFlag;
    ISOPARTITIONINFO_S_TYPE iso;
    std::function<void(LathenTest&)> arrange;
    Ranges erases;    // every erase of the NOR array, file system rebuilds included
    Ranges rebuilds;  // the file system rebuilds
    std::vector<Event> firstEvents;  // the first event of each of codes 4, 9, 11, 13
  } cases[] = {
      {"record unreadable: defaults and 4096-byte erase blocks", 0, {},
       [](LathenTest& t) { t.sim->AddFault(Refuse(Mode::BootRom, 0x40, 1, 0)); },
       Cat({Blocks(0, 0x10000, 4096), Blocks(0x10000, 0x10000, 4096), Blocks(0x20000, 40000, 4096)}), {},
       {{4, 0, 0x10000, 4096}, {11, 0, 0x10000, 4096}, {13, 0, 40000, 4096}}},
      {"word 15 = 3: 0x40000-byte erase blocks", 0, {},
       [](LathenTest& t) { t.Phone([](auto& s) { s.bbinfo[15] = 3; }); },
       {{0, 0x10000}, {0x10000, 0x10000}, {0x20000, 40000}}, {},
       {{4, 0, 0x10000, 0x40000}, {11, 0, 0x10000, 0x40000}, {13, 0, 40000, 0x40000}}},
      {"erase flag on the 16 MiB part: file system walk around the ISO area", 1, {1, 0x600000, 0x100000, 0x600000},
       [](LathenTest& t) { t.Phone([](auto& s) { s.bbinfo[2] = 0x1000000; }); },
       Cat({Blocks(0, 0x600000, 0x10000), Blocks(0x700000, 0x100000, 0x10000), {{0, 0x10000}},
            Blocks(0x10000, 0x10000, 0x10000), Blocks(0x20000, 0x800000 - 0x20000, 0x10000)}),
       Cat({Blocks(0, 0x600000, 0x10000), Blocks(0x700000, 0x100000, 0x10000)}),
       {{4, 0, 0x10000, 0x10000}, {9, 0, 0x700000, 0x10000}, {11, 0, 0x10000, 0x10000},
        {13, 0, 0x800000 - 0x20000, 0x10000}}},
      {"erase flag on a 4 MiB part: no file system step", 1, {}, nullptr,
       Cat({{{0, 0x10000}, {0x10000, 0x10000}}, Blocks(0x20000, 0x400000 - 0x20000, 0x10000)}), {},
       {{4, 0, 0x10000, 0x10000}, {11, 0, 0x10000, 0x10000}, {13, 0, 0x400000 - 0x20000, 0x10000}}},
      {"16 MiB part without the erase flag: nothing rebuilt", 0, {},
       [](LathenTest& t) { t.Phone([](auto& s) { s.bbinfo[2] = 0x1000000; }); },
       {{0, 0x10000}, {0x10000, 0x10000}, {0x20000, 40000}}, {},
       {{4, 0, 0x10000, 0x10000}, {11, 0, 0x10000, 0x10000}, {13, 0, 40000, 0x10000}}},
      {"flash type 4 on the 16 MiB part with the erase flag", 1, {}, wholePart(4), wholePartErases, {},
       wholePartFirsts},
      {"flash type 5 on the 16 MiB part with the erase flag", 1, {}, wholePart(5), wholePartErases, {},
       wholePartFirsts},
      // The erase block stays the one the boot-block information selects.
      {"flash type 7 whose flash information cannot be read", 0, {},
       [](LathenTest& t) {
         t.Phone([](auto& s) {
           s.bbinfo[1] = 7;
           s.bbinfo[16] = 2048;
           s.flashInfo.words[2] = 0x20000;
         });
         // Refusing the flash information request keeps the 0x10000 erase block from the
         // boot-block words, though the flash information's word 2 says 0x20000.
         t.sim->AddFault(Refuse(Mode::RamLoader, 0x91, 1, 0));
       },
       {{0, 0x10000}, {0x10000, 0x10000}, {0x20000, 40000}}, {},
       {{4, 0, 0x10000, 0x10000}, {11, 0, 0x10000, 0x10000}, {13, 0, 40000, 0x10000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh simulated phone; iso is set before arrange so an arrange could still
    // change it.
    NewPhone();
    iso = c.iso;
    if (c.arrange) c.arrange(*this);
    ASSERT_EQ(RunDownload(c.eraseFlag, File("main.bin", main), File("boot.bin", boot), File("ram.bin", loader)), 1);
    std::vector<Event> firsts;
    // Each first event reports 0 bytes done, the total and the erase block size. Code 9, the file
    // system walk, appears only in the rebuild case.
    for (int code : {4, 9, 11, 13}) {
      auto all = recorder.Only({code});
      if (!all.empty()) firsts.push_back(all.front());
    }
    EXPECT_EQ(firsts, c.firstEvents);
    auto lock = sim->Lock();
    const auto& s = sim->Model().download;
    EXPECT_EQ(s.nor.Erases(), c.erases);
    // Rebuilds also appear in the erase list, so the rebuild case's erases begin with the two file
    // system runs around 0x600000 to 0x700000.
    Ranges rebuilds(s.efsRebuilds.begin(), s.efsRebuilds.end());
    EXPECT_EQ(rebuilds, c.rebuilds);
    // Whatever the geometry, both images must still land intact.
    EXPECT_EQ(s.nor.Read(0, boot.size()), Bytes(boot));
    EXPECT_EQ(s.nor.Read(0x20000, main.size()), Bytes(main));
  }
}

TEST_F(LathenTest, FlashType7WritesTheLoaderWithFullAddressesAndImagesInWord16Chunks) {
  // Type 7 takes its write chunk from word 16 and here its erase block from the flash
  // information's word 2; word 17 checks the byte order of the returned words.
  Phone([](auto& s) {
    s.bbinfo[1] = 7;
    s.bbinfo[16] = 2048;
    s.bbinfo[17] = 0x11223344;
    s.flashInfo.words[2] = 0x20000;
  });
  ASSERT_EQ(RunDownload(0, File("main.bin", main), "", File("ram.bin", loader)), 1);

  // The loader goes to the full address 0x1000000 in 1017-byte pieces: four full ones and one of
  // 4097 - 4068 = 29 bytes, hence five 0x0F codes.
  EXPECT_EQ(recorder.Only({1}), (std::vector<Event>{{1, 0, 4097, 1017}, {1, 1017, 4097, 1017}, {1, 2034, 4097, 1017},
                                                    {1, 3051, 4097, 1017}, {1, 4068, 4097, 1017}}));
  // The erase events carry the 0x20000-byte erase block from the flash information.
  EXPECT_EQ(recorder.Only({11, 13}), (std::vector<Event>{{11, 0, 0x10000, 0x20000}, {13, 0, 40000, 0x20000}}));
  EXPECT_EQ(recorder.Only({16}), Progress(16, 40000, 2048));
  // 40000 bytes at 2048 are 19 full chunks and one of 1088, hence twenty 0x81 codes; with no boot
  // path there is no boot erase or write.
  EXPECT_EQ(sim->LoggedCodes(), Cat({{0x40}, Repeat(0x0F, 5), {0x05, 0x86, 0x91, 0x8F, 0x84, 0x84},
                                     Repeat(0x81, 20), {0x90, 0x8A}}));
  EXPECT_EQ(LoaderReceived(0x1000000, loader.size()), Bytes(loader));
  auto lock = sim->Lock();
  const auto& s = sim->Model().download;
  // Each 2048-byte piece is programmed separately.
  EXPECT_EQ(s.nor.Programs(), Blocks(0x20000, 40000, 2048));
  EXPECT_EQ(s.nor.Read(0x20000, main.size()), Bytes(main));
  EXPECT_EQ(s.checksumSum, ChunkedWordSum(main, 2048));
  // Words 0 to 15 go back big-endian, 16 and 17 little-endian.
  EXPECT_EQ(s.ReceivedWord(1), 7u);
  EXPECT_EQ(s.ReceivedWord(13), 0x20000u);
  EXPECT_EQ(s.ReceivedWord(16), Swap(2048));
  EXPECT_EQ(s.ReceivedWord(17), Swap(0x11223344));
}

TEST_F(LathenTest, IsoDownloadWritesTheImageAtTheWriteAddressAndTheTrailerAtTheAreaStart) {
  // Flag 1, area start 0x600000, length 0x100000, image write address 0x601000.
  iso = {1, 0x600000, 0x100000, 0x601000};
  const std::string image = "0123456789";
  ASSERT_EQ(RunIso(File("ram.bin", loader), File("cd.iso", image)), 1);

  // Sixteen 0x10000-byte erase steps cover the 0x100000-byte area. The 10-byte image needs one
  // chunk and one 43 event, then come 18 for the trailer and 20.
  EXPECT_EQ(recorder.events, Cat({{{1, 0, 4097, 4096}, {1, 4096, 4097, 4096}, {24}},
                                  Progress(39, 0x100000, 0x10000), {{43, 0, 10, 16384}, {18}, {20}}}));
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{2000, 500, 5}));
  auto lock = sim->Lock();
  const auto& s = sim->Model().download;
  EXPECT_EQ(s.nor.Erases(), Blocks(0x600000, 0x100000, 0x10000));
  // The image is programmed at the write address first, then the 12-byte trailer at the area
  // start.
  EXPECT_EQ(s.nor.Programs(), (Ranges{{0x601000, 10}, {0x600000, 12}}));
  EXPECT_EQ(s.nor.Read(0x601000, 10), Bytes(image));
  // The sum of the words "0123" and "4567"; "89" fills no word.
  DWORD sum = 0x33323130u + 0x37363534u;
  // The test expects "ISO_", the length 10 in four little-endian bytes, then the sum's two low
  // bytes and two zeros.
  EXPECT_EQ(s.nor.Read(0x600000, 12),
            (phonesim::Bytes{'I', 'S', 'O', '_', 10, 0, 0, 0, static_cast<BYTE>(sum), static_cast<BYTE>(sum >> 8), 0, 0}));
  // The ISO job sends no main checksum command.
  EXPECT_FALSE(s.checksumReceived);
  EXPECT_EQ(s.ramResets, 1);
}

TEST_F(LathenTest, RefusedImageWritesBackOffAndNothingIsWrittenTwice) {
  sim->AddFault(Refuse(Mode::RamLoader, 0x81, 2, 2));  // the main image's second chunk, twice
  ASSERT_EQ(RunDownload(0, File("main.bin", main), "", File("ram.bin", loader)), 1);
  EXPECT_EQ(recorder.Only({16}), Progress(16, 40000, 16384));
  // The 5 after chunk one comes first, then 50 and 100 after the two refusals, then 5 after chunks
  // two and three.
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{2000, 500, 5, 50, 100, 5, 5}));
  auto lock = sim->Lock();
  const auto& s = sim->Model().download;
  // A refused write programs nothing, so each chunk is programmed once.
  EXPECT_EQ(s.nor.Programs(), Blocks(0x20000, 40000, 16384));
  EXPECT_EQ(s.nor.Read(0x20000, main.size()), Bytes(main));
}

TEST_F(LathenTest, EachFailureEndsTheRunWithItsCode) {
  const std::string small = Pattern(100, 4);
  // Five failed tries give five pauses, the last try included.
  const std::vector<DWORD> backoff = {50, 100, 250, 500, 2500};
  const std::vector<DWORD> loaded = {2000, 500};  // after the loader's start and the record's return
  struct Case {
    const char* name;
    bool isoJob;
    std::optional<std::string> loader, boot, main;  // nullopt: empty path
    int eraseFlag;
    std::function<void(LathenTest&)> arrange;
    std::vector<Event> tail;  // the last events of the run
    std::vector<DWORD> pauses;
    std::function<void(const phonesim::DownloadState&)> check;
  } cases[] = {
      {"no loader file", false, std::nullopt, std::nullopt, main, 0, nullptr, {{0}}, {}, nullptr},
      {"boot-block record not taken back", false, small, std::nullopt, main, 0,
       [](LathenTest& t) { t.sim->AddFault(Refuse(Mode::RamLoader, 0x8F, 1, 0)); }, {{24}, {3}}, {2000},
       [](const auto& s) { EXPECT_TRUE(s.nor.Erases().empty()); }},
      {"empty boot image after its area was erased", false, small, "", std::nullopt, 0, nullptr,
       {{4, 0, 0x10000, 0x10000}, {6}}, loaded, nullptr},
      {"empty main image, found before the main area is erased", false, small, std::nullopt, "", 0, nullptr,
       {{11, 0, 0x10000, 0x10000}, {15}}, loaded,
       [](const auto& s) { EXPECT_EQ(s.nor.Erases(), (Ranges{{0x10000, 0x10000}})); }},
      {"empty main image with the erase flag, found by the write", false, small, std::nullopt, "", 1, nullptr,
       {{13, 0x3D0000, 0x3E0000, 0x10000}, {15}}, loaded, nullptr},
      {"no checksum area (word 11 = 0)", false, small, std::nullopt, main, 0,
       [](LathenTest& t) { t.Phone([](auto& s) { s.bbinfo[11] = 0; }); },
       {{16, 32768, 40000, 16384}, {19}}, Cat({loaded, {5, 5, 5}}),
       [](const auto& s) {
         EXPECT_FALSE(s.checksumReceived);
         // Without a checksum area the checksum step fails, so the loader is never restarted.
         EXPECT_EQ(s.ramResets, 0);
       }},
      {"main image write refused always", false, small, std::nullopt, main, 0,
       [](LathenTest& t) { t.sim->AddFault(Refuse(Mode::RamLoader, 0x81, 2, 0)); },
       {{16, 16384, 40000, 16384}, {17, 16384, 40000, 0}}, Cat({loaded, {5}, backoff}), nullptr},
      {"stop set during the main image", false, small, std::nullopt, main, 0,
       [](LathenTest& t) { t.StopOn([](const Event& e) { return e.code == 16 && e.a == 16384; }); },
       {{16, 16384, 40000, 16384}, {17, 16384, 40000, 0}}, Cat({loaded, {5}, backoff}),
       [](const auto& s) { EXPECT_EQ(s.nor.Programs().size(), 1u); }},
      {"flash type 7 with a write chunk of 0", false, small, std::nullopt, main, 0,
       [](LathenTest& t) { t.Phone([](auto& s) { s.bbinfo[1] = 7; }); }, {{13, 0, 40000, 0x10000}, {17, 0, 40000, 0}},
       loaded, [](const auto& s) { EXPECT_TRUE(s.nor.Programs().empty()); }},
      {"flash type 7 with a write chunk over the request limit", false, small, std::nullopt, main, 0,
       [](LathenTest& t) {
         t.Phone([](auto& s) {
           s.bbinfo[1] = 7;
           // 30000 is above the largest chunk one write request may carry.
           s.bbinfo[16] = 30000;
         });
       },
       {{13, 0, 40000, 0x10000}, {17, 0, 40000, 0}}, loaded,
       [](const auto& s) { EXPECT_TRUE(s.nor.Programs().empty()); }},
      {"ISO image with a write chunk of 0", true, small, std::nullopt, std::nullopt, 0,
       [](LathenTest& t) {
         // An area of 0x10000 bytes is one erase block, so one 39 event comes before failure 44.
         t.iso = {1, 0x600000, 0x10000, 0x600100};
         t.Phone([](auto& s) { s.bbinfo[1] = 7; });
       },
       {{39, 0, 0x10000, 0x10000}, {44, 0, 100, 0}}, loaded,
       [](const auto& s) { EXPECT_TRUE(s.nor.Programs().empty()); }},
      {"checksum area of length 0 (word 13 = word 11)", false, small, std::nullopt, main, 0,
       [](LathenTest& t) { t.Phone([](auto& s) { s.bbinfo[13] = 0x10000; }); }, {{24}}, loaded,
       [](const auto& s) {
         // With word 13 equal to word 11 the run stops right after event 24, with no event of its
         // own and before any erase.
         EXPECT_TRUE(s.nor.Erases().empty());
         EXPECT_TRUE(s.nor.Programs().empty());
       }},
      {"checksum area ending before it starts (word 13 below word 11)", false, small, std::nullopt, main, 0,
       [](LathenTest& t) { t.Phone([](auto& s) { s.bbinfo[13] = 0x8000; }); }, {{24}, {12}}, loaded,
       [](const auto& s) { EXPECT_TRUE(s.nor.Erases().empty()); }},
      {"flash size below the main image start with the erase flag", false, small, std::nullopt, main, 1,
       [](LathenTest& t) { t.Phone([](auto& s) { s.bbinfo[2] = 0x18000; }); }, {{11, 0, 0x10000, 0x10000}, {14}},
       loaded, [](const auto& s) { EXPECT_EQ(s.nor.Erases(), (Ranges{{0x10000, 0x10000}})); }},
      {"flash type 7 whose flash information gives no erase block", false, small, "boot", std::nullopt, 0,
       [](LathenTest& t) {
         t.Phone([](auto& s) {
           s.bbinfo[1] = 7;
           s.bbinfo[16] = 2048;
           // An erase block of 0 fails the boot erase at once: event 5 reports a block of 0 and
           // nothing is erased.
           s.flashInfo.words[2] = 0;
         });
       },
       {{24}, {5, 0, 0x10000, 0}}, loaded, [](const auto& s) { EXPECT_TRUE(s.nor.Erases().empty()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewPhone();
    iso = {};
    if (c.arrange) c.arrange(*this);
    // A nullopt file becomes an empty path instead of a written file.
    std::string ram = c.loader ? File("ram.bin", *c.loader) : "";
    std::string bootPath = c.boot ? File("boot.bin", *c.boot) : "";
    std::string mainPath = c.main ? File("main.bin", *c.main) : "";
    // The ISO cases always write the 100-byte image small.
    int result = c.isoJob ? RunIso(ram, File("cd.iso", small)) : RunDownload(c.eraseFlag, mainPath, bootPath, ram);
    EXPECT_EQ(result, 0);
    // Only the last events are compared, so each case states how its run ended, not the whole
    // sequence.
    ASSERT_GE(recorder.events.size(), c.tail.size());
    EXPECT_EQ(recorder.Last(c.tail.size()), c.tail);
    EXPECT_EQ(clock.Pauses(), c.pauses);
    if (c.check) {
      auto lock = sim->Lock();
      c.check(sim->Model().download);
    }
  }
}

TEST_F(LathenTest, APortThatNamesNothingOrAMissingCallbackSendsNoEvent) {
  // INVALID_HANDLE_VALUE fails the attach: both exports return 0 before any event or command.
  HANDLE real = port;
  port = INVALID_HANDLE_VALUE;
  EXPECT_EQ(RunDownload(1, File("main.bin", main), File("boot.bin", boot), File("ram.bin", loader)), 0);
  EXPECT_EQ(RunIso(File("ram.bin", loader), File("cd.iso", "x")), 0);
  port = real;
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_TRUE(sim->LoggedCodes().empty());

  plugintest::PluginExport<LathenDownloadFn> download(plugins::kLathenDll, plugins::kDownloadExport);
  ASSERT_TRUE(download);
  // A null context with a set callback sends no event, yet the download still returns 1 and the
  // main image is written.
  EXPECT_EQ((*download)(port, &stop, 0, &iso, File("main.bin", main).c_str(), "", File("ram.bin", loader).c_str(),
                        recorder.callback(), nullptr),
            1);
  EXPECT_TRUE(recorder.events.empty());
  auto lock = sim->Lock();
  EXPECT_EQ(sim->Model().download.nor.Read(0x20000, main.size()), Bytes(main));
}

}  // namespace
