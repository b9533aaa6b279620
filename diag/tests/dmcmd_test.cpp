// CDMCmd against the simulated phone over a pseudo-terminal.
#include "diag/dmcmd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "platform/event.h"
#include "platform/handle.h"
#include "platform/porttable.h"
#include "platform/serialport.h"
#include "platform/timing.h"
#include "testing/phonesim/diag_side.h"
#include "testing/phonesim/phonesim.h"
#include "testing/support/tempdir.h"

namespace {

using phonesim::Bytes;
using phonesim::Fault;
using phonesim::FaultKind;
using phonesim::Mode;

// A phone in download mode: its boot ROM refuses what it does not know.
class RefusingBootRom : public phonesim::Side {
 public:
  // Answers every request with the same fixed frame, whatever it asked, so after a switch the diag
  // client meets a phone that no longer speaks diag.
  void Handle(const Bytes&, phonesim::Context& context) override { context.Reply({0x03, 0x00, 0x01}); }
};

// Each test gets a fresh simulated phone behind a port node in a temporary folder, with a client
// attached to that port. The phone serves diag first and the refusing boot ROM once switched.
class DMCmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    phonesim::PhoneSim::Options o;
    o.portDir = dir.Path();
    o.comName = "COM9";
    o.restartAwayMs = 50;
    sim = std::make_unique<phonesim::PhoneSim>(o);
    sim->Serve(Mode::Diag, std::make_shared<phonesim::DiagSide>());
    sim->Serve(Mode::BootRom, std::make_shared<RefusingBootRom>());
    ASSERT_TRUE(sim->Start());
    stop = plat::CreateEvent();
    Open();
  }
  // The client lets go of the handle before it is closed, and both handles are closed even when a
  // test has reopened the port.
  void TearDown() override {
    cmd.Detach();
    plat::CloseHandle(port);
    plat::CloseHandle(stop);
  }
  void Open() {
    port = plat::OpenSerialDevice(plat::PortTable(dir.Path()).Resolve("COM9"));
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    cmd.Attach(port);
  }
  // After a restart the phone comes back under a new node: reopen by name.
  void Reopen() {
    // Waits up to 400 × 5 ms, about 2 s, for the phone to restart. It then keeps trying for about
    // 2 s more, with 100 tries 20 ms apart; a node that opens but gives no status answer is
    // closed, and the next try starts over.
    for (int i = 0; i < 400 && sim->RestartCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cmd.Detach();
    plat::CloseHandle(port);
    port = INVALID_HANDLE_VALUE;
    STATUS_S_TYPE status{};
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      HANDLE p = plat::OpenSerialDevice(plat::PortTable(dir.Path()).Resolve("COM9"));
      if (p == INVALID_HANDLE_VALUE) continue;
      cmd.Attach(p);
      // Opening the node is not enough: only a status answer shows the phone is back in diag mode,
      // and only then does the fixture keep the handle.
      if (cmd.ReadStatus(status) == DMSS_RET_SUCCESS) {
        port = p;
        return;
      }
      cmd.Detach();
      plat::CloseHandle(p);
    }
    FAIL() << "the phone did not come back";
  }
  phonesim::DiagState& Diag() { return sim->Model().diag; }  // under sim->Lock()

  testsupport::TempDir dir;
  std::unique_ptr<phonesim::PhoneSim> sim;
  HANDLE stop = nullptr;
  HANDLE port = INVALID_HANDLE_VALUE;
  CDMCmd cmd{stop};
};

TEST_F(DMCmdTest, ReadsTheIdentity) {
  {
    // The braces end the lock before the first request, so the test never holds it while the
    // client waits for an answer.
    auto lock = sim->Lock();
    Diag().esn = 0x1A2B3C4D;
    Diag().swVersion = "KT270V45";
    Diag().chipCode = 93;
    Diag().buildText = "T7000 V1.2";
  }
  STATUS_S_TYPE status{};
  ASSERT_EQ(cmd.ReadStatus(status), DMSS_RET_SUCCESS);
  EXPECT_EQ(WORD(status.mode), phonesim::kDiagModeOnline);

  VERSION_NUMBER_S_TYPE version{};
  ASSERT_EQ(cmd.ReadVersion(version), DMSS_RET_SUCCESS);
  // ver_dir is compared as exactly 8 characters, with no terminator expected.
  EXPECT_EQ(std::string(version.ver_dir, 8), "KT270V45");
  EXPECT_EQ(version.mob_model, 93);

  BUILD_ID_S_TYPE build{};
  ASSERT_EQ(cmd.ReadBuildID(build), DMSS_RET_SUCCESS);
  EXPECT_STREQ(build.build_id, "T7000 V1.2");

  unsigned long esn = 0;
  ASSERT_EQ(cmd.ReadESN(esn), DMSS_RET_SUCCESS);
  EXPECT_EQ(esn, 0x1A2B3C4Du);

  ISOPARTITIONINFO_S_TYPE iso{};
  ASSERT_EQ(cmd.ReadISOInfo(iso), DMSS_RET_SUCCESS);
  EXPECT_EQ(iso.flag, 1);
  EXPECT_EQ(DWORD(iso.start), 0x00800000u);
  EXPECT_EQ(DWORD(iso.length), 0x00200000u);
  // The simulated phone reports a write address equal to the start.
  EXPECT_EQ(DWORD(iso.writeAddr), 0x00800000u);
}

TEST_F(DMCmdTest, FeatureTableTellsMeidSupport) {
  struct Case {
    int maskSize;
    bool meid;
    bool reachesMeidByte;
    bool supported;
  };
  // There are three cases: a 104-byte mask with the feature bit, the same mask without it, and a
  // 40-byte mask that stops before the feature byte, so the bit reads as absent even though the
  // phone has the feature. The table's first byte carries the mask size, so 103 or more means the
  // mask reaches the byte tested.
  for (const Case c : {Case{104, true, true, true}, Case{104, false, true, false}, Case{40, true, false, false}}) {
    {
      auto lock = sim->Lock();
      Diag().featureMaskSize = c.maskSize;
      Diag().meidFeature = c.meid;
    }
    // Each case gets a zeroed table, so no bit from an earlier answer survives.
    unsigned short table[65] = {};
    ASSERT_EQ(cmd.QueryFeature(table, 65), DMSS_RET_SUCCESS);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(table);
    EXPECT_EQ(bytes[0] >= 103, c.reachesMeidByte);
    EXPECT_EQ((bytes[kFeatureMeidByte] & kFeatureMeidBit) != 0, c.supported);
  }
  EXPECT_EQ(cmd.QueryFeature(nullptr, 65), DMSS_RET_BAD_ARGUMENT);
}

TEST_F(DMCmdTest, NvItemsAndTheServiceCode) {
  {
    auto lock = sim->Lock();
    // Seven known bytes, then zeros up to the 128 bytes of an item.
    Diag().nv[1943].data.assign({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
    Diag().nv[1943].data.resize(128);
    Diag().nv[30].writeStatus = phonesim::kNvReadOnly;
  }
  NV_S_TYPE read{};
  read.item = 1943;
  ASSERT_EQ(cmd.ReadNV(read), DMSS_RET_SUCCESS);
  EXPECT_EQ(WORD(read.nv_stat), 0);
  EXPECT_EQ(read.item_data[6], 0x07);
  NV_S_TYPE absent{};
  absent.item = 4321;
  // An item the phone does not hold still gets an answer: the call succeeds and the status says
  // the item is inactive.
  ASSERT_EQ(cmd.ReadNV(absent), DMSS_RET_SUCCESS);
  EXPECT_EQ(WORD(absent.nv_stat), phonesim::kNvInactive);

  NV_S_TYPE write{};
  write.item = 20;
  for (int i = 0; i < 128; ++i) write.item_data[i] = static_cast<BYTE>(0x7D + i);  // escapes on the wire
  // Writes come back as an error reply until a service code has been accepted.
  EXPECT_EQ(cmd.WriteNV(write), DMSS_RET_PHONE_ERROR);  // locked until the code is accepted

  SPC_S_TYPE wrong{0, {'0', '0', '0', '0', '0', '0'}}, right{0, {'7', '3', '9', '2', '1', '8'}};
  // The first code is refused and counted by the phone, as spcRejected shows below; the second
  // unlocks writes.
  EXPECT_EQ(cmd.CheckSPC(wrong), DMSS_RET_REFUSED);
  EXPECT_EQ(cmd.CheckSPC(right), DMSS_RET_SUCCESS);
  EXPECT_EQ(cmd.WriteNV(write), DMSS_RET_SUCCESS);
  write.item = 30;
  // Item 30 was made read-only, so the phone answers with a nonzero status and stores nothing, as
  // its write count of 0 shows.
  EXPECT_EQ(cmd.WriteNV(write), DMSS_RET_REFUSED);  // the phone's status is not 0

  auto lock = sim->Lock();
  Bytes expected(128);
  for (int i = 0; i < 128; ++i) expected[i] = static_cast<BYTE>(0x7D + i);
  EXPECT_EQ(Diag().nv[20].data, expected);
  EXPECT_EQ(Diag().nv[30].writes, 0);
  EXPECT_EQ(Diag().spcRejected, 1);
}

TEST_F(DMCmdTest, LoggingSettings) {
  unsigned char mask[26] = {};
  EXPECT_EQ(cmd.SetLogMask(0), DMSS_RET_SUCCESS);
  EXPECT_EQ(cmd.SetMessageLvl(255), DMSS_RET_SUCCESS);
  EXPECT_EQ(cmd.SetLogMaskEx(mask, 26), DMSS_RET_SUCCESS);
  EXPECT_EQ(cmd.SetEventReport(0), DMSS_RET_SUCCESS);
  // A null mask fails as a bad argument, and the phone still holds the 26 zero bytes from the call
  // before.
  EXPECT_EQ(cmd.SetLogMaskEx(nullptr, 26), DMSS_RET_BAD_ARGUMENT);
  auto lock = sim->Lock();
  EXPECT_EQ(Diag().logMask, 0u);
  EXPECT_EQ(Diag().messageLevel, 255);
  EXPECT_EQ(Diag().logMaskEx, Bytes(26, 0));
  EXPECT_EQ(Diag().eventReport, 0);
}

TEST_F(DMCmdTest, OfflineResetAndBack) {
  ASSERT_EQ(cmd.ChangeMode(MODE_OFFLINE_F), DMSS_RET_SUCCESS);
  STATUS_S_TYPE status{};
  ASSERT_EQ(cmd.ReadStatus(status), DMSS_RET_SUCCESS);
  EXPECT_EQ(WORD(status.mode), phonesim::kDiagModeOffline);
  SPC_S_TYPE right{0, {'7', '3', '9', '2', '1', '8'}};
  // Offline, the service code is accepted just as when online.
  ASSERT_EQ(cmd.CheckSPC(right), DMSS_RET_SUCCESS);

  ASSERT_EQ(cmd.ChangeMode(MODE_RESET_F), DMSS_RET_SUCCESS);
  // The reset restarts the phone under a new node, so the old handle is dropped and the port is
  // found again by name.
  Reopen();
  ASSERT_EQ(cmd.ReadStatus(status), DMSS_RET_SUCCESS);
  EXPECT_EQ(WORD(status.mode), phonesim::kDiagModeOnline);
  NV_S_TYPE write{};
  write.item = 20;
  EXPECT_EQ(cmd.WriteNV(write), DMSS_RET_PHONE_ERROR);  // the restart locked the phone again
  auto lock = sim->Lock();
  EXPECT_EQ(Diag().resets, 1);
}

TEST_F(DMCmdTest, SwitchToTheDownloader) {
  ASSERT_EQ(cmd.SwitchToDownloader(), DMSS_RET_SUCCESS);
  EXPECT_EQ(sim->CurrentMode(), Mode::BootRom);
  // The same port now speaks the download protocol.
  EXPECT_EQ(cmd.SwitchToDownloader(), DMSS_RET_DOWNLOAD_MODE);
  STATUS_S_TYPE status{};
  // Diag requests no longer get diag answers from the boot ROM.
  EXPECT_NE(cmd.ReadStatus(status), DMSS_RET_SUCCESS);
  auto lock = sim->Lock();
  // Only the first switch reached the diag side.
  EXPECT_EQ(Diag().downloaderSwitches, 1);
}

TEST_F(DMCmdTest, RebootIntoFastboot) {
  // EnterToFastboot returns an int, 0 here, unlike the DMSS results; the test then waits up to
  // about 2 s for the restart it causes.
  EXPECT_EQ(cmd.EnterToFastboot(), 0);
  for (int i = 0; i < 400 && sim->RestartCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(sim->RestartCount(), 1);
  auto lock = sim->Lock();
  EXPECT_EQ(Diag().fastbootReboots, 1);
}

TEST_F(DMCmdTest, LineFaults) {
  // Every fault targets code 0x0C, the status request that ReadStatus sends.
  auto fault = [](FaultKind kind, Bytes reply = {}, int count = 1) {
    Fault f;
    f.code = 0x0C;
    f.kind = kind;
    f.reply = std::move(reply);
    f.count = count;
    return f;
  };
  struct Case {
    const char* what;
    Fault fault;
    DMSS_RET_E_TYPE result;
  };
  // Other frames before the reply, and a reply in pieces, are absorbed by the reader, and a reply
  // missing its opening flag is still read. A bad CRC, an error frame and silence each map to
  // their own result. Twelve unrelated frames before the reply end as no reply.
  const Case cases[] = {
      {"reports before the reply", fault(FaultKind::JunkFirst, {0x79, 1, 2}, 3), DMSS_RET_SUCCESS},
      {"reply in pieces", fault(FaultKind::Fragmented, {}, 5), DMSS_RET_SUCCESS},
      {"reply without its opening flag", fault(FaultKind::NoOpeningFlag), DMSS_RET_SUCCESS},
      {"bad CRC", fault(FaultKind::BadCrc), DMSS_RET_BAD_REPLY},
      {"error reply", fault(FaultKind::ErrorReply, {0x13, 0x0C}), DMSS_RET_PHONE_ERROR},
      {"silence", fault(FaultKind::NoReply), DMSS_RET_IO_ERROR},
      {"only other frames", fault(FaultKind::JunkFirst, {0x79}, 12), DMSS_RET_NO_REPLY},
  };
  plat::RealClock fastIo{1.0, 0.5, 500};  // the silent phone's time-out
  plat::ScopedTiming timing{fastIo};
  for (const auto& c : cases) {
    // Faults are cleared for each case, so none carries into the next.
    sim->ClearFaults();
    sim->AddFault(c.fault);
    STATUS_S_TYPE status{};
    EXPECT_EQ(cmd.ReadStatus(status), c.result) << c.what;
  }
}

TEST_F(DMCmdTest, StopEndsAWaitAtOnce) {
  // I/O waits that would last minutes: only the stop can end them.
  plat::RealClock slowIo{1.0, 200.0, 1000};
  plat::ScopedTiming slow{slowIo};
  Fault silent;
  silent.code = 0x00;
  silent.kind = FaultKind::NoReply;
  silent.times = 0;
  sim->AddFault(silent);
  auto call = std::async(std::launch::async, [this] {
    VERSION_NUMBER_S_TYPE version{};
    return cmd.ReadVersion(version);
  });
  // Waits until the phone has logged the request, so the stop lands during the wait for the answer
  // and not before the send.
  for (int i = 0; i < 400 && sim->LoggedCodes().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  plat::SetEvent(stop);
  EXPECT_EQ(call.get(), DMSS_RET_STOPPED);

  // A set stop event keeps the next request off the line.
  sim->ClearLog();
  unsigned long esn = 0;
  EXPECT_EQ(cmd.ReadESN(esn), DMSS_RET_STOPPED);
  plat::ResetEvent(stop);
  EXPECT_EQ(cmd.ReadESN(esn), DMSS_RET_SUCCESS);
  // Only one code is logged after ClearLog: the ESN request made while the stop was set never
  // reached the phone, and the one after the reset did.
  EXPECT_EQ(sim->LoggedCodes(), std::vector<int>{0x01});
}

TEST_F(DMCmdTest, DetachedClientFails) {
  cmd.Detach();
  unsigned long esn = 0;
  // With no port, the request fails as an I/O error and nothing reaches the phone.
  EXPECT_EQ(cmd.ReadESN(esn), DMSS_RET_IO_ERROR);
  EXPECT_TRUE(sim->LoggedCodes().empty());
}

}  // namespace
