// The library's forms of the worker's steps, one by one, with a clock that
// records the pauses asked for.
#include <gtest/gtest.h>

#include <thread>

#include "engine/common/langtable.h"
#include "testing/support/scoped_env.h"
#include "engine/worker/tests/unit/worker_fixture.h"
#include "modemlib/modemthread.h"
#include "engine/worker/tests/message_log.h"
#include "platform/porttable.h"
#include "platform/serialport.h"
#include "testing/support/pty.h"

namespace modemtest {
namespace {

using Lines = std::vector<std::string>;

using Pauses = std::vector<DWORD>;

// Exposes the worker's protected steps and state, so each step can be run and checked on its own.
class StepModemWorker : public CModemDlThread {
 public:
  using CModemDlThread::CModemDlThread;
  using CDownloadThread::OpenPort;
  using CDownloadThread::SendQcdmg;
  using CModemDlThread::CalcTotal;
  using CModemDlThread::WaitForPhone;

  HANDLE Port() const { return port_; }
  double Planned() const { return progress_.Total(); }
  // Sets the found state that CalcTotal reads: diagnostic mode as 1 or 0, the chip code and the
  // MSM type.
  void SetFound(bool diag, const std::string& chip, const std::string& msm) {
    foundInDiag_ = diag ? 1 : 0;
    chipCode_ = chip;
    msmType_ = msm;
  }
  // Calls the download callback directly, with this worker as its context.
  void Event(int code, DWORD a, DWORD b, DWORD c) { DownloadThreadCallback(code, a, b, c, "", this); }
};

class ModemSteps : public ::testing::Test {
 public:
  ModemSteps() {
    // Links COM12 in the port table to the pty's slave, so the worker's port I/O can be read from
    // pty.
    plat::PortTable(ports.Path()).Link("COM12", pty.SlavePath());
    // The MULTYPE section gives the multi-image layout for each MSM type. resource.txt gives the
    // texts, by id, that the expected log lines use.
    appDir.Write("config.ini", "[MULTYPE]\nMSM7625=MultiImg10\nMSM6085=MultiImg10_2\n");
    appDir.Write("resource/resource.txt",
                 "176;;;Download fail!\n186;;;Wait the phone to restart...\n105;;;Please use the other tool!\n"
                 "187;;;Restart phone fail!\n521;;;Begin to format filesystem!!\n"
                 "337;;;Download ISO fail!(0x%x/0x%x)\n");
    DestroyLangTable();
  }

  std::shared_ptr<StepModemWorker> Worker(const DownloadParamArm9& p) {
    // Creates the worker on port COM12 with download type MULTI; its messages go to the log's
    // mailbox, and the log watches this worker.
    auto w = std::make_shared<StepModemWorker>("COM12", "MULTI", 0, log.Mailbox());
    log.Watch(w.get());
    w->SetParams(p);
    return w;
  }

  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    // Counts overlapping matches, because each search resumes one past the last hit: "aaa" holds
    // "aa" twice.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  // Members are built in declaration order, so the folders exist before the environment overrides
  // read their paths, and the clock exists before the timing scope that uses it.
  testsupport::TempDir appDir;
  testsupport::TempDir ports;
  testsupport::ScopedEnv appEnv{"PARVO_APP_DIR", appDir.Path()};
  testsupport::ScopedEnv portEnv{"PARVO_PORT_DIR", ports.Path()};
  workertest::StepClock clock;
  plat::ScopedTiming timing{clock};
  testsupport::PtyPair pty;
  workertest::MessageLog log;
};

TEST_F(ModemSteps, ThePortRunsAtTheBaudItselfAndAtQcdmgIsFollowedBy1500Ms) {
  DownloadParamArm9 p;
  auto w = Worker(p);
  ASSERT_EQ(w->OpenPort(921600, 0, 8, 0), 1);
  EXPECT_EQ(plat::GetPortBaud(w->Port()), 921600u);
  EXPECT_EQ(w->SendQcdmg(), 1);
  EXPECT_EQ(pty.Receive(500, 10), std::string("AT$QCDMG\r\x7E"));
  // The only pause asked for is the 1500 ms after AT$QCDMG; opening the port adds none.
  EXPECT_EQ(clock.Pauses(), (Pauses{1500}));
}

TEST_F(ModemSteps, WaitForTheRestartedPhoneResendsAtQcdmgUntilStopped) {
  auto w = Worker(DownloadParamArm9{});
  ASSERT_EQ(w->OpenPort(921600, 0, 8, 0), 1);
  clock.ioCapMs = 20;
  std::thread stopper([&] {
    // Two rounds of the silent phone, then Stop.
    std::string seen;
    // Reads up to 200 times for 100 ms each, stopping as soon as AT$QCDMG has been seen twice.
    for (int i = 0; i < 200 && Count(seen, "AT$QCDMG\r\x7E") < 2; ++i) seen += pty.Receive(100);
    w->Stop();
  });
  EXPECT_EQ(w->WaitForPhone(), 0);
  stopper.join();
  const Pauses pauses = clock.Pauses();
  ASSERT_GE(pauses.size(), 4u);
  // AT$QCDMG, 500 ms, two version reads 50 ms apart, again.
  EXPECT_EQ((Pauses{pauses.begin(), pauses.begin() + 4}), (Pauses{1500, 500, 50, 50}));
  // Stopping the wait is reported with text 187.
  EXPECT_EQ(log.Lines(), (Lines{"ERROR:Restart phone fail!"}));
}

TEST_F(ModemSteps, EventsAbove44FailAndTheRestartEventShowsThePlainText) {
  auto w = Worker(DownloadParamArm9{});
  w->Event(20, 1, 0, 0);
  w->Event(29, 0, 0, 0);   // the flash name: kept, not announced
  // Event 44 fills text 337's two %x fields with a and b, so 1 and 2 give "(0x1/0x2)".
  w->Event(44, 1, 2, 0);
  w->Event(47, 0, 0, 0);   // the multi-image plug-in's file system format
  w->Event(49, 0, 0, 0);
  EXPECT_EQ(log.Lines(), (Lines{"STATUS:Wait the phone to restart...", "ERROR:Download ISO fail!(0x1/0x2)",
                                "ERROR:Download fail!", "ERROR:Download fail!"}));
}

// One CalcTotal plan: the found state, the download type and the expected total.
struct PlanCase {
  const char* name;
  bool diag;
  const char* chip;
  const char* msm;
  const char* dlType;
  double total;
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

// Each plan case runs in the full fixture, so config.ini's layouts are in place. MSM6800 is not
// listed in config.ini, yet its expected total carries the same layout terms as MSM6085.
class ModemPlans : public ModemSteps, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(ModemPlans, Total) {
  const PlanCase& c = GetParam();
  DownloadParamArm9 p;
  p.dlType = c.dlType;
  p.appPath = "app.bin";
  p.eraseEFS = 1;
  auto w = Worker(p);
  NvParam nv;
  nv.backupRF = 1;
  nv.backupORVONV = 1;
  nv.spare = 1;
  w->SetNVOptions(nv);
  w->SetFound(c.diag, c.chip, c.msm);
  w->CalcTotal();
  // Sums of decimals are not exact as doubles, hence the tolerance.
  EXPECT_NEAR(w->Planned(), c.total, 1e-9);
}

// Base 0.25 and 0.3 for the restart; NV items 0.6 + 0.1 + 0.4 when found in
// diagnostic mode; multi-image: 0.2 erase, 0.02 untrusted, then the layout.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModemPlans,
    ::testing::Values(PlanCase{"MultiImg10On7625", true, "200", "MSM7625", "MULTI",
                               0.25 + 1.1 + 0.2 + 0.02 + 0.06 + 2.5 + 0.02 + 1.5 + 0.3},
                      PlanCase{"OtherLayout", true, "154", "MSM6085", "MULTI",
                               0.25 + 1.1 + 0.2 + 0.02 + 0.01 + 0.06 + 0.07 + 2.5 + 0.02 + 1.5 + 2.35 + 0.3},
                      PlanCase{"UnknownLayoutInDownloadMode", false, "47", "MSM6800", "MULTI",
                               0.25 + 0.2 + 0.02 + 0.01 + 0.06 + 0.07 + 2.5 + 0.02 + 1.5 + 2.35 + 0.3},
                      PlanCase{"SingleImageNand", true, "154", "MSM6085", "", 0.25 + 1.1 + 0.2 + 1.0 + 0.3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModemSteps, AnOperationCodeOutsideOneToFiveEndsWithZeroAndPostsNothing) {
  auto w = Worker(DownloadParamArm9{});
  ASSERT_TRUE(w->StartOperation(9, ""));
  ASSERT_EQ(w->Wait(10000), WAIT_OBJECT_0);
  // Starting from 7 shows that GetExitCode really wrote the 0.
  DWORD code = 7;
  ASSERT_TRUE(w->GetExitCode(code));
  EXPECT_EQ(code, 0u);
  // The log holds nothing, and the port receives nothing either.
  EXPECT_TRUE(log.All().empty());
  EXPECT_TRUE(pty.Receive(50).empty());
}

}  // namespace
}  // namespace modemtest
