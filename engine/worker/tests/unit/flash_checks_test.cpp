// The checks of a phone in download mode before the plug-in runs, against
// the simulated phone's boot ROM.
#include <gtest/gtest.h>

#include "worker_fixture.h"

namespace workertest {
namespace {

using Lines = std::vector<std::string>;

class FlashChecks : public WorkerFixture {
 public:
  // Every test here starts against a phone answering in boot ROM mode.
  void SetUp() override { StartPhone(phonesim::Mode::BootRom); }
};

TEST_F(FlashChecks, BootBlockVersionAndModeChecks) {
  // Two app-folder images that differ only in their id, for the match and mismatch cases.
  const std::string app61 = appDir.Write("app61.bin", ImageWithId(0x10000061));
  const std::string boot62 = appDir.Write("boot62.bin", ImageWithId(0x10000062));
  struct Case {
    const char* name;
    DWORD word0;
    int newBoot;
    std::string app, boot;
    const char* version;
    const char* msm;
    const char* dlType;
    int passed;
    const char* error;                  // empty: none
    std::vector<std::uint16_t> verified;  // the version values the phone got
  } cases[] = {
      {"old boot", 0x1000, 0, app61, "", "VX100A07", "MSM6800", "", 1, "", {256}},
      {"old boot, gated version", 0x1000, 1, app61, boot62, "KT4BE722", "MSM6800", "", 1, "", {}},
      {"new boot, ids of no concern", 0x10000061, 0, app61, boot62, "VX100A07", "MSM6800", "", 1, "", {256}},
      {"new boot, app id is the boot's", 0x10000061, 1, app61, "", "VX100A07", "MSM6800", "", 1, "", {256}},
      {"new boot, any app", 0x10000001, 1, app61, "", "VX100A07", "MSM6800", "", 1, "", {256}},
      {"new boot, other app", 0x10000062, 1, app61, "", "VX100A07", "MSM6800", "", 0,
       "ERROR:App image and boot image not match!", {}},
      {"new boot, boot image of another id", 0x10000001, 1, app61, boot62, "VX100A07", "MSM6800", "", 0,
       "ERROR:App image and boot image not match!", {}},
      {"new boot, gated version", 0x10000061, 0, app61, "", "kt4be724", "MSM6800", "", 0,
       "ERROR:This software version cannot update.please install V4.5.5", {}},
      {"MSM6085 multi-image: verified once more", 0x1000, 0, "", "", "VX100A07", "MSM6085", "MULTI", 1, "",
       {256, 512, 512, 512}},
  };
  // All cases share one simulated phone, so the model state each case depends on is set again
  // under the lock.
  for (const Case& c : cases) {
    {
      auto lock = sim->Lock();
      auto& d = sim->Model().download;
      // Sets the first boot-block word for this case and clears the versions recorded by the
      // previous case.
      d.bbinfo[0] = c.word0;
      d.bbinfo[15] = 1;
      d.verifiedVersions.clear();
    }
    // Cleared per case so that the expected lines cover only this case's check.
    log.Clear();
    DownloadParam p;
    p.baud = 115200;
    p.NEWBOOT = c.newBoot;
    p.appPath = c.app;
    p.bootPath = c.boot;
    p.dlType = c.dlType;
    // A new worker per case, so nothing carries over from the previous case's run.
    auto w = MakeWorker();
    w->SetParams(p);
    w->SetMsmType(c.msm);
    w->SetVersion(c.version);
    // The port must be open before the check can talk to the phone.
    ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
    EXPECT_EQ(w->CheckBeforeFlash(), c.passed) << c.name;
    // An empty error string means the check must post nothing at all.
    EXPECT_EQ(log.Lines(), *c.error ? Lines{c.error} : Lines{}) << c.name;
    EXPECT_EQ(w->FlashKind(), 1u) << c.name;
    // The lock is held until the end of the iteration while the recorded versions are compared.
    auto lock = sim->Lock();
    EXPECT_EQ(sim->Model().download.verifiedVersions, c.verified) << c.name;
  }
}

TEST_F(FlashChecks, APhoneFoundInTheDownloaderWithAnUnmarkedAppIsResetAndRefused) {
  // The ping is answered with the phone's alternative answer.
  phonesim::Fault f;
  f.mode = phonesim::Mode::BootRom;
  f.code = 0x06;
  f.kind = phonesim::FaultKind::ErrorReply;
  f.reply = {0x11};
  sim->AddFault(f);
  auto w = MakeWorker();
  // A rate different from the 115200 the port opens at.
  w->SetBaudRate(460800);
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  ASSERT_EQ(w->ProbeDLNop(1), 1);
  // With the app marker cleared, the check must refuse this phone.
  w->SetAppMarker(0);
  EXPECT_EQ(w->CheckBeforeFlash(), 0);
  EXPECT_EQ(log.Lines(), (Lines{"ERROR:The download file is not match!"}));
  auto codes = sim->LoggedCodes();
  // Guards back() against an empty log.
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes.back(), 0x0A);  // the reset; then the rate text, which the phone cannot read
  auto lock = sim->Lock();
  // Exactly one boot reset was made.
  EXPECT_EQ(sim->Model().download.bootResets, 1);
}

}  // namespace
}  // namespace workertest
