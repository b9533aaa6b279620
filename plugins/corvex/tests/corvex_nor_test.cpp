// The saved-image plug-in's NOR download end to end: the raw loader, the
// size check, the file system area rebuilt over the whole flash, the image
// from address 0, and the failures.
#include <gtest/gtest.h>

#include <functional>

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

TEST_F(CorvexNorTest, RebuildsTheWholeFlashAndWritesTheImageFromAddressZero) {
  ASSERT_EQ(Nor(imagePath, loaderPath), 1);

  const phonesim::DownloadState s = Phone();
  EXPECT_EQ(LoaderReceived(0x1000000, kLoaderSize), Bytes(Pattern(kLoaderSize, 3)));
  EXPECT_EQ(s.bbinfoSets, 1);
  EXPECT_EQ(s.efsRebuilds, plugintest::Blocks(0, kFlashSize, 0x20000));
  EXPECT_EQ(s.nor.Read(0, kImageSize), Bytes(image));
  EXPECT_EQ(s.nor.Programs(), plugintest::Blocks(0, kImageSize, 16384));
  EXPECT_EQ(s.ramResets, 1);

  EXPECT_EQ(recorder.events,
            Cat<Event>({{Event(EV_RAM_WRITE, 0, kLoaderSize, 4096), Event(EV_RAM_WRITE, 4096, kLoaderSize, 904),
                         Event(EV_RAM_RUN)},
                        plugintest::Progress(EV_EFS_ERASE, kFlashSize, 0x20000),
                        {Event(EV_IMAGE_WRITE, kSaveImage, 16384, kImageSize),
                         Event(EV_IMAGE_WRITE, kSaveImage, 16384, kImageSize),
                         Event(EV_IMAGE_WRITE, kSaveImage, kImageSize - 32768, kImageSize), Event(EV_RESTART)}}));
  // After the loader's start, after its answer, after the boot-block
  // information went back, after every image chunk.
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{2000, 50, 500, 5, 5, 5}));
}

// The size check by the flash's size code, the erase that has no block size
// to walk with, an image chunk no request can carry, and the refusals.
TEST_F(CorvexNorTest, EachFailureEndsTheRunWithItsCode) {
  using phonesim::Mode;
  const std::string tooLarge = Pattern(kFlashSize + 1, 6);
  struct Case {
    const char* name;
    std::function<void(phonesim::DownloadState&)> phone;
    std::vector<phonesim::Fault> faults;
    bool large;             // the image is one byte larger than 4 MiB
    std::vector<Event> last;  // the run's last events
  } cases[] = {
      {"4 MiB flash", [](phonesim::DownloadState& s) { s.flashInfo.kind = 22; }, {}, true,
       {Event(EV_RAM_RUN), Event(EV_IMAGE_TOO_LARGE, 4)}},
      // Size code 27 names no capacity: no check; the run goes on to the erase.
      {"unknown size code", [](phonesim::DownloadState& s) { s.flashInfo.kind = 27; },
       {plugintest::Refuse(Mode::RamLoader, 0x93, 1, 0)}, true,
       {Event(EV_EFS_ERASE, 0, kFlashSize, 0x20000), Event(EV_EFS_ERASE_FAIL, 0, kFlashSize, 0)}},
      // Neither the boot-block information nor the flash information gives
      // an erase block.
      {"no erase block", [](phonesim::DownloadState& s) { s.flashInfo.words = {0, 0, 0, 0}; },
       {plugintest::Refuse(Mode::BootRom, 0x40, 1, 0)}, false,
       {Event(EV_RAM_RUN), Event(EV_EFS_ERASE_FAIL, 0, kFlashSize, 0)}},
      // Flash type 7 takes its image chunk from word 16: 0 carries nothing.
      {"no image chunk", [](phonesim::DownloadState& s) { s.bbinfo[1] = 7; }, {}, false,
       {Event(EV_EFS_ERASE, kFlashSize - 0x20000, kFlashSize, 0x20000),
        Event(EV_IMAGE_WRITE_FAIL, kSaveImage, 0, kImageSize)}},
      {"boot-block information", nullptr, {plugintest::Refuse(Mode::RamLoader, 0x8F, 1, 3)}, false,
       {Event(EV_RAM_RUN), Event(EV_SET_BBINFO_FAIL)}},
      {"write", nullptr, {plugintest::Refuse(Mode::RamLoader, 0x81, 1, 0)}, false,
       {Event(EV_IMAGE_WRITE, kSaveImage, 16384, kImageSize), Event(EV_IMAGE_WRITE_FAIL, kSaveImage, 16384, kImageSize)}},
      {"restart", nullptr, {plugintest::Refuse(Mode::RamLoader, 0x8A, 1, 0)}, false,
       {Event(EV_RESTART), Event(EV_RESTART_FAIL)}},
  };
  for (const auto& c : cases) {
    NewPhone();
    if (c.phone) WithPhone(c.phone);
    for (const auto& f : c.faults) sim->AddFault(f);
    const std::string path = c.large ? File("large_save.bin", tooLarge) : imagePath;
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
