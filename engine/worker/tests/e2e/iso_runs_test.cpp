// Whole runs of the ISO-area worker against the simulated phone with the
// NOR/ISO plug-in of the program folder: the image at the area's write
// address and its trailer at the area's start, a refused image, and the
// runs that follow on the same row.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/worker/isodlthread.h"
#include "run_fixture.h"

namespace workertest {
namespace {

using phonesim::Mode;

constexpr DWORD kAreaStart = 0x600000;
constexpr DWORD kAreaLength = 0x10000;
constexpr DWORD kWriteAddress = 0x601000;
constexpr DWORD kRoom = kAreaStart + kAreaLength - kWriteAddress;

// The low half of the image's little-endian word sum, as the trailer holds it.
DWORD WordSum(const std::string& image) {
  DWORD sum = 0;
  for (std::size_t i = 0; i + 4 <= image.size(); i += 4) {
    sum += static_cast<DWORD>(static_cast<BYTE>(image[i])) | static_cast<DWORD>(static_cast<BYTE>(image[i + 1])) << 8 |
           static_cast<DWORD>(static_cast<BYTE>(image[i + 2])) << 16 |
           static_cast<DWORD>(static_cast<BYTE>(image[i + 3])) << 24;
  }
  return sum;
}

class IsoRuns : public RunFixture {
 public:
  // A phone with the tests' ISO area.
  static std::function<void(phonesim::PhoneModel&)> IsoPhone(std::uint8_t chip) {
    return [chip](phonesim::PhoneModel& m) {
      Phone(chip, 0xA1000012345678, 0x1100, "X100")(m);
      m.diag.isoStart = kAreaStart;
      m.diag.isoLength = kAreaLength;
      m.diag.isoWriteAddress = kWriteAddress;
    };
  }

  static std::shared_ptr<CISODLThread> MakeIsoWorker(Bench& b) { return NewWorker<CISODLThread>(b, "COM7"); }

  const Lines identity = {"GETESNMEID:a1000012345678", "GETVERSION:VX100A07", "GETTYPE:X100"};
  const Lines detected = Cat({{"START", "STATUS:Detecting phone...", "FOUNDPHONE"}, identity});
};

TEST_F(IsoRuns, TheImageGoesToTheWriteAddressAndItsTrailerToTheAreaStart) {
  LinkPlugins({"Lathen"});
  Bench& b = AddPhone(7, Mode::Diag, IsoPhone(47));
  const std::string image = Pattern(kRoom, 5);  // exactly as large as the room
  MakeIsoWorker(b)->SetISOFile(File("cd.iso", image));
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));

  EXPECT_EQ(b.log->Lines(),
            Cat({detected, {"STATUS:Change to offline mode...", "STATUS:Switch to download..."},
                 Steps("Downloading ram(0x%x/0x%x)...", 4097, 4096), {"STATUS:Running ram..."},
                 Steps("Erasing ISO(0x%x/0x%x)...", kAreaLength, 0x10000),
                 Steps("Downloading ISO(0x%x/0x%x)...", kRoom, 16384),
                 {"STATUS:Writing checksum...", "STATUS:Wait the phone to restart...", "SUCCESS:VX100A07", "END"}}));
  for (const Posted& p : b.log->All()) EXPECT_EQ(p.wParam, 7u);
  auto progress = b.log->Progress();
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(progress.back(), 90);

  auto lock = b.sim->Lock();
  const auto& d = b.sim->Model().download;
  EXPECT_EQ(d.nor.Read(kWriteAddress, kRoom), Bytes(image));
  const DWORD sum = WordSum(image);
  EXPECT_EQ(d.nor.Read(kAreaStart, 12),
            (phonesim::Bytes{'I', 'S', 'O', '_', static_cast<BYTE>(kRoom), static_cast<BYTE>(kRoom >> 8), 0, 0,
                             static_cast<BYTE>(sum), static_cast<BYTE>(sum >> 8), 0, 0}));
  EXPECT_EQ(d.ramResets, 1);
}

TEST_F(IsoRuns, AnImageOneByteLargerThanTheRoomIsRefusedBeforeTheSwitch) {
  LinkPlugins({"Lathen"});
  Bench& b = AddPhone(7, Mode::Diag, IsoPhone(47));
  MakeIsoWorker(b)->SetISOFile(File("cd.iso", Pattern(kRoom + 1, 6)));
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));

  EXPECT_EQ(b.log->Lines(),
            Cat({detected, {"ERROR:The rom space(0.058594M) is not enough to download the file!", "END"}}));
  auto lock = b.sim->Lock();
  const auto& m = b.sim->Model();
  EXPECT_EQ(m.diag.downloaderSwitches, 0);
  EXPECT_TRUE(m.download.nor.Erases().empty());
  EXPECT_TRUE(m.download.nor.Programs().empty());
}

// The row's worker was stopped before; its next start runs. The run after
// that has no ISO image (it was given for one run only), and its phone, of
// another type, gets its own RAM loader rather than the first phone's.
TEST_F(IsoRuns, AStoppedWorkerRunsAgainAndTheNextPhoneGetsItsOwnLoader) {
  LinkPlugins({"Lathen"});
  Bench& first = AddPhone(7, Mode::Diag, IsoPhone(47));
  auto worker = MakeIsoWorker(first);
  worker->Stop();
  worker->SetISOFile(File("cd.iso", Pattern(100, 7)));
  ASSERT_NO_FATAL_FAILURE(RunToEnd(first));
  Lines lines = first.log->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"SUCCESS:VX100A07", "END"}));
  {
    auto lock = first.sim->Lock();
    EXPECT_EQ(first.sim->Model().download.nor.Read(kWriteAddress, 100), Bytes(Pattern(100, 7)));
  }
  first.sim->Stop();

  Bench& second = AddPhone(7, Mode::Diag, IsoPhone(154));  // MSM6085
  first.log->Clear();
  ASSERT_NO_FATAL_FAILURE(RunToEnd(first));
  EXPECT_EQ(first.log->Lines(),
            Cat({detected, {"STATUS:Change to offline mode...", "STATUS:Switch to download..."},
                 Steps("Downloading ram(0x%x/0x%x)...", 5000, 4096), {"STATUS:Running ram..."},
                 Steps("Erasing ISO(0x%x/0x%x)...", kAreaLength, 0x10000),
                 {"STATUS:Wait the phone to restart...", "SUCCESS:VX100A07", "END"}}));
  auto lock = second.sim->Lock();
  const auto& d = second.sim->Model().download;
  EXPECT_EQ(d.nor.Erases().size(), 1u);
  EXPECT_TRUE(d.nor.Programs().empty());
}

}  // namespace
}  // namespace workertest
