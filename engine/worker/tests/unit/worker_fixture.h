// A worker with its steps open to the tests, a program folder and a port
// table of the test's own, the simulated phone on COM7, and a clock that
// records the pauses asked for without sleeping (waits that no answer can
// end are cut short).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/worker/normaldlthread.h"
#include "engine/worker/tests/message_log.h"
#include "testing/support/scoped_env.h"
#include "platform/timing.h"
#include "testing/phonesim/phonesim.h"
#include "testing/phonesim/standard_phone.h"
#include "testing/support/tempdir.h"

namespace workertest {

// Pauses are recorded and return at once. An I/O wait on the simulated
// phone's line lasts its whole time, unless the phone has handled all the
// host wrote and the host has read all the phone sent: then nothing can end
// it but its time-out, and it is cut to kSilentWaitMs. Without a phone, I/O
// time-outs are a tenth of their length, at least 100 ms.
class StepClock : public plat::VirtualClock {
 public:
  static constexpr DWORD kSilentWaitMs = 20;

  DWORD IoTimeout(DWORD milliseconds) override {
    if (ioCapMs) return milliseconds < ioCapMs ? milliseconds : ioCapMs;
    if (phone) {
      // The phone's thread answers once it has handled what was written;
      // under load that may take a while.
      return phone->IsQuiet(10000) ? std::min(milliseconds, kSilentWaitMs) : milliseconds;
    }
    DWORD scaled = milliseconds / 10;
    return scaled < 100 ? (milliseconds < 100 ? milliseconds : 100) : scaled;
  }
  // When set, every I/O wait lasts at most this long: for a line that no
  // phone ever answers.
  DWORD ioCapMs = 0;
  // The simulated phone on the line, when there is one.
  phonesim::PhoneSim* phone = nullptr;
};

class StepWorker : public CNormalDlThread {
 public:
  using CNormalDlThread::CNormalDlThread;

  using CDownloadThread::AddProgress;
  using CDownloadThread::BackupNV;
  using CDownloadThread::ClosePort;
  using CDownloadThread::Detect;
  using CDownloadThread::GoOffline;
  using CDownloadThread::OpenPort;
  using CDownloadThread::ReopenPort;
  using CDownloadThread::RequestDownloader;
  using CDownloadThread::RestoreBaud;
  using CDownloadThread::RestoreNV;
  using CDownloadThread::SendQcdmg;
  using CDownloadThread::Status;
  using CDownloadThread::WaitForPhone;
  using CNormalDlThread::CheckImageMarkers;
  using CNormalDlThread::CheckModelMatch;
  using CNormalDlThread::CheckVersionAllowed;
  using CNormalDlThread::FindLoaderFiles;
  using CNormalDlThread::ReadMsmType;
  using CNormalDlThread::CheckBeforeFlash;
  using CDownloadThread::ProbeDLNop;
  using CDownloadThread::ReconnectAfterSwitch;

  HANDLE Port() const { return port_; }
  const std::string& DlType() const { return dlType_; }
  const std::string& MsmType() const { return msmType_; }
  const std::string& ChipCode() const { return chipCode_; }
  const DownloadParam& Params() const { return params_; }
  const std::string& BackupPath() const { return backupPath_; }
  int AlreadyInDownloader() const { return alreadyInDownloader_; }
  double Planned() const { return progress_.Total(); }
  double Done() const { return progress_.Done(); }

  void SetFoundInDiag(bool found) { foundInDiag_ = found ? 1 : 0; }
  void SetMsmType(const std::string& name) { msmType_ = name; }
  void SetChipCode(const std::string& code) { chipCode_ = code; }
  void SetFlashKind(DWORD kind) { flashKind_ = kind; }
  void SetProduct(const std::string& name) { SetProductName(name); }
  void SetVersion(const std::string& version) { SetSWVersion(version); }
  void SetBaudRate(int baud) { baud_ = baud; }
  void SetAppMarker(int result) { appMarker_ = result; }
  DWORD FlashKind() const { return flashKind_; }

 protected:
  // Steps are driven one by one here.
  void Run() override {}
};

// The program folder's config.ini of the tests.
inline const char* kTestConfig =
    "[MSMTYPE]\n154=MSM6085\n155=MSM6055\n47=MSM6500\n126=MSM6500\n200=MSM7627, MSM7625\n"
    "[NotGoToOffline]\nMSM6055=1\n"
    "[TRUST_MODE]\nMSM7625= 1 \n"
    "[MULTYPE]\nMSM6085=MultiImg10_2\nMSM7625=SecBoot20_1\n"
    "[MULTIRAMFILE]\nMSM7625=ramloader7625, ramloader\n";

// Item lists of the tests' program folder.
inline const char* kRfList =
    "NV_MEID,1943,READWRITE,<meid>DWORD,\r\n"
    "RF_CAL_VERSION,20001,READWRITE,<version>DWORD,\r\n"
    "RF_TX_GAIN,20002,READWRITE,<gain0>SIGNED_WORD,\r\n"
    "RF_RX_OFFSET,20003,READWRITE,<offset>SIGNED_BYTE,\r\n";
inline const char* kOrvoList = "ORVO_PRODUCT_FLAG,20050,READWRITE,<flag>BYTE,\r\n";

// An NV cell whose first bytes hold value, least significant first.
inline phonesim::NvCell Cell(std::uint64_t value) {
  phonesim::NvCell cell;
  for (int i = 0; i < 8; ++i) cell.data[static_cast<size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return cell;
}

class WorkerFixture : public ::testing::Test {
 public:
  WorkerFixture() {
    appDir.Write("config.ini", kTestConfig);
    appDir.Write("NV Decoder.ovd", kRfList);
    appDir.Write("Lumora NV File.ovd", kOrvoList);
    appDir.MakeDir("Backup");
  }

  // The simulated phone on COM7, in the mode given.
  // A restart keeps the line here, so a reopen without real pauses finds
  // the phone again.
  void StartPhone(phonesim::Mode mode = phonesim::Mode::Diag) {
    phonesim::PhoneSim::Options o;
    o.portDir = ports.Path();
    o.comName = "COM7";
    o.startMode = mode;
    o.restartAwayMs = 50;
    o.hangUpOnRestart = false;
    clock.phone = nullptr;
    sim = std::make_unique<phonesim::PhoneSim>(o);
    phonesim::MakeStandardPhone(*sim);
    ASSERT_TRUE(sim->Start());
    clock.phone = sim.get();
  }

  std::shared_ptr<StepWorker> MakeWorker(const std::string& port = "COM7", const std::string& type = "UART") {
    auto w = std::make_shared<StepWorker>(port, type, log.Mailbox());
    log.Watch(w.get());
    DownloadParam p;
    p.baud = 115200;
    w->SetParams(p);
    return w;
  }

  ~WorkerFixture() override {
    clock.phone = nullptr;
    if (sim) sim->Stop();
  }

  testsupport::TempDir appDir;
  testsupport::TempDir ports;
  testsupport::ScopedEnv appEnv{"PARVO_APP_DIR", appDir.Path()};
  testsupport::ScopedEnv portEnv{"PARVO_PORT_DIR", ports.Path()};
  StepClock clock;
  plat::ScopedTiming timing{clock};
  MessageLog log;
  std::unique_ptr<phonesim::PhoneSim> sim;
};

// Four bytes, least significant first.
inline std::string Le32(DWORD v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  return s;
}

// An image of 52 bytes whose trailer leads to the image id.
inline std::string ImageWithId(DWORD id) {
  std::string body(40, 'x');
  body.replace(8, 8, std::string("\x01\x00\x02\x00", 4) + Le32(id));
  return body + Le32(0x100) + Le32(0x108) + Le32(0);
}

}  // namespace workertest
