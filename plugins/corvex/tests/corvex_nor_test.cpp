// The saved-image plug-in's NOR download end to end: the raw loader, the
// size check, the file system area rebuilt over the whole flash, the image
// from address 0, and the failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plugins/corvex/tests/corvex_fixture.h"

namespace {

using corvextest::CorvexTest;
using corvextest::kSaveImage;
using plugintest::Cat;
using plugintest::Event;

constexpr DWORD kLoaderSize = 5000;
constexpr DWORD kImageSize = 40000;
constexpr DWORD kFlashSize = 0x400000;  // boot-block word 2

class CorvexNorTest : public CorvexTest {
 protected:
  void SetUp() override {
    CorvexTest::SetUp();
    loaderPath = File("ram.bin", Pattern(kLoaderSize, 3));
    image = Pattern(kImageSize, 4);
    imagePath = File("phone_save.bin", image);
    // A 16 MiB flash (size code 24) whose information names 128 KiB erase
    // blocks, larger than the 64 KiB the boot-block information selects.
    WithPhone([](phonesim::DownloadState& s) {
      s.flashInfo.kind = 24;
      s.flashInfo.words = {0, 0, 0x20000, 0};
    });
  }

  std::string loaderPath;
  std::string image;
  std::string imagePath;
};

// The file system area is rebuilt over the whole flash in the larger of the
// two erase blocks; an image as long as the flash is written whole.
TEST_F(CorvexNorTest, RebuildsTheWholeFlashAndWritesTheImageFromAddressZero) {
  struct Case {
    const char* name;
    std::function<void(phonesim::DownloadState&)> phone;
    DWORD imageSize;
    DWORD eraseBlock;  // the rebuild's chunk
  } cases[] = {
      {"the flash information's block is larger", nullptr, kImageSize, 0x20000},
      {"the boot-block information's block is larger", [](phonesim::DownloadState& s) { s.bbinfo[15] = 3; },
       kImageSize, 0x40000},
      {"an image as long as the 4 MiB flash", [](phonesim::DownloadState& s) { s.flashInfo.kind = 22; }, kFlashSize,
       0x20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewPhone();
    if (c.phone) WithPhone(c.phone);
    image = Pattern(c.imageSize, 4);
    ASSERT_EQ(Nor(File("phone_save.bin", image), loaderPath), 1);

    const phonesim::DownloadState s = Phone();
    EXPECT_EQ(LoaderReceived(0x1000000, kLoaderSize), Bytes(Pattern(kLoaderSize, 3)));
    EXPECT_EQ(s.bbinfoSets, 1);
    EXPECT_EQ(s.efsRebuilds, plugintest::Blocks(0, kFlashSize, c.eraseBlock));
    EXPECT_EQ(s.nor.Read(0, c.imageSize), Bytes(image));
    const plugintest::Ranges chunks = plugintest::Blocks(0, c.imageSize, 16384);
    EXPECT_EQ(s.nor.Programs(), chunks);
    EXPECT_EQ(s.ramResets, 1);

    std::vector<Event> events = {Event(EV_RAM_WRITE, 0, kLoaderSize, 4096), Event(EV_RAM_WRITE, 4096, kLoaderSize, 904),
                                 Event(EV_RAM_RUN)};
    events = Cat<Event>({events, plugintest::Progress(EV_EFS_ERASE, kFlashSize, c.eraseBlock)});
    for (const auto& chunk : chunks) events.emplace_back(EV_IMAGE_WRITE, kSaveImage, chunk.second, c.imageSize);
    events.emplace_back(EV_RESTART);
    EXPECT_EQ(recorder.events, events);
    // After the loader's start, after its answer, after the boot-block
    // information went back, after every image chunk.
    EXPECT_EQ(clock.Pauses(), Cat<DWORD>({{2000, 50, 500}, std::vector<DWORD>(chunks.size(), 5)}));
  }
}

// The size check by the flash's size code, the erase that has no block size
// to walk with, an image chunk no request can carry, and the refusals.
TEST_F(CorvexNorTest, EachFailureEndsTheRunWithItsCode) {
  using phonesim::Mode;
  struct Case {
    const char* name;
    std::function<void(phonesim::DownloadState&)> phone;
    std::vector<phonesim::Fault> faults;
    std::uint64_t size;       // when not 0, an image of this many bytes (zeros)
    std::vector<Event> last;  // the run's last events
  } cases[] = {
      {"4 MiB flash", [](phonesim::DownloadState& s) { s.flashInfo.kind = 22; }, {}, kFlashSize + 1,
       {Event(EV_RAM_RUN), Event(EV_IMAGE_TOO_LARGE, 4)}},
      {"64 MiB flash", [](phonesim::DownloadState& s) { s.flashInfo.kind = 26; }, {}, 0x4000001,
       {Event(EV_RAM_RUN), Event(EV_IMAGE_TOO_LARGE, 64)}},
      // Size code 27 names no capacity: no check; the run goes on to the erase.
      {"unknown size code", [](phonesim::DownloadState& s) { s.flashInfo.kind = 27; },
       {plugintest::Refuse(Mode::RamLoader, 0x93, 1, 0)}, kFlashSize + 1,
       {Event(EV_EFS_ERASE, 0, kFlashSize, 0x20000), Event(EV_EFS_ERASE_FAIL, 0, kFlashSize, 0)}},
      // Neither the boot-block information nor the flash information gives
      // an erase block.
      {"no erase block", [](phonesim::DownloadState& s) { s.flashInfo.words = {0, 0, 0, 0}; },
       {plugintest::Refuse(Mode::BootRom, 0x40, 1, 0)}, 0,
       {Event(EV_RAM_RUN), Event(EV_EFS_ERASE_FAIL, 0, kFlashSize, 0)}},
      // Flash type 7 takes its image chunk from word 16: 0 carries nothing.
      {"no image chunk", [](phonesim::DownloadState& s) { s.bbinfo[1] = 7; }, {}, 0,
       {Event(EV_EFS_ERASE, kFlashSize - 0x20000, kFlashSize, 0x20000),
        Event(EV_IMAGE_WRITE_FAIL, kSaveImage, 0, kImageSize)}},
      {"boot-block information", nullptr, {plugintest::Refuse(Mode::RamLoader, 0x8F, 1, 3)}, 0,
       {Event(EV_RAM_RUN), Event(EV_SET_BBINFO_FAIL)}},
      {"write", nullptr, {plugintest::Refuse(Mode::RamLoader, 0x81, 1, 0)}, 0,
       {Event(EV_IMAGE_WRITE, kSaveImage, 16384, kImageSize), Event(EV_IMAGE_WRITE_FAIL, kSaveImage, 16384, kImageSize)}},
      {"restart", nullptr, {plugintest::Refuse(Mode::RamLoader, 0x8A, 1, 0)}, 0,
       {Event(EV_RESTART), Event(EV_RESTART_FAIL)}},
  };
  for (const auto& c : cases) {
    NewPhone();
    if (c.phone) WithPhone(c.phone);
    for (const auto& f : c.faults) sim->AddFault(f);
    std::string path = imagePath;
    if (c.size) {
      path = File("large_save.bin", "");
      std::filesystem::resize_file(path, c.size);
    }
    EXPECT_EQ(Nor(path, loaderPath), 0) << c.name;
    EXPECT_EQ(recorder.Last(c.last.size()), c.last) << c.name;
  }
}

// The loader file: one that cannot be opened is reported; an empty one is
// written as nothing and the run fails when nothing answers; an image that
// cannot be opened fails without an event after the erase.
TEST_F(CorvexNorTest, MissingFilesEndTheRun) {
  struct Case {
    const char* name;
    std::string loader, image;
    std::vector<Event> last;
  } cases[] = {
      {"loader missing", files / "none.bin", imagePath, {Event(EV_RAM_MISSING)}},
      {"loader empty", File("empty.bin", ""), imagePath, {Event(EV_RAM_RUN), Event(EV_RAM_NO_ANSWER)}},
      {"image missing", loaderPath, files / "none_save.bin", {Event(EV_EFS_ERASE, kFlashSize - 0x20000, kFlashSize, 0x20000)}},
  };
  for (const auto& c : cases) {
    NewPhone();
    EXPECT_EQ(Nor(c.image, c.loader), 0) << c.name;
    EXPECT_EQ(recorder.Last(c.last.size()), c.last) << c.name;
  }
}

}  // namespace
