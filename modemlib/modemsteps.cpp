// This library's forms of the engine's steps.
#include "diag/dmcmd.h"
#include "engine/common/downloadparam.h"
#include "engine/common/nvfile.h"
#include "engine/common/workermessages.h"
#include "engine/worker/restext.h"
#include "engine/worker/retrysteps.h"
#include "engine/worker/textutil.h"
#include "modemlib/modemthread.h"
#include "platform/event.h"
#include "platform/serialport.h"
#include "platform/timing.h"

namespace {

// The rate SetHighBaud switches to when the phone is not answering in diagnostic mode, and after
// it was switched to download mode.
constexpr int kHighBaud = 921600;
constexpr DWORD kSettlePauseMs = 1000;  // after an NV backup, and after the restarted phone answered

}  // namespace

// Diagnostic mode is tried first at the current baud. Download mode is probed only after that
// fails and the baud is raised. foundInDiag_ records which mode answered, and SwitchToDownload,
// BackupNV and RereadPhoneInfo branch on it.
int CModemDlThread::Detect() {
  Status(ResText(155));
  bool found = IdentifyInDiagMode();
  if (!found) {
    SetHighBaud();
    found = IdentifyInDownloadMode();
  }
  if (!found) {
    Error(ResText(188));
    return 0;
  }
  ReadMsmType();
  // CalcTotal reads foundInDiag_, so it must run after identification.
  CalcTotal();
  AddProgress(0.1);
  return 1;
}

int CModemDlThread::IdentifyInDiagMode() {
  if (!ReadVersion(2)) return 0;
  foundInDiag_ = 1;
  Status(ResText(157));
  ReadIdentityInDiagMode();
  return 1;
}

int CModemDlThread::IdentifyInDownloadMode() {
  if (!ProbeDLNop(3)) return 0;
  foundInDiag_ = 0;
  Status(ResText(157));
  ReadIdentityInDownloadMode();
  return 1;
}

int CModemDlThread::SetHighBaud() {
  // The port is changed only when it is not already at the high rate; the pause after it ends
  // early when the stop event is set.
  if (baud_ != kHighBaud) {
    SetBaud(kHighBaud);
    plat::Sleep(50, stopEvent_);
  }
  return 1;
}

int CModemDlThread::SwitchToDownload() {
  // Both the download and diagnostic command objects must exist, even for a phone already in
  // download mode.
  if (!dl_ || !dm_) return 0;
  // Only a phone found in diagnostic mode has to be asked to switch. The result of the final
  // ProbeDLNop is not checked.
  if (foundInDiag_) {
    if (!RequestDownloader() || !ReconnectAfterSwitch()) return 0;
    SetHighBaud();
    ProbeDLNop(10);
  }
  AddProgress(0.1);
  return 1;
}

// Always true.
bool CModemDlThread::IsOfflineWanted() const { return true; }

int CModemDlThread::WaitForPhone() {
  // Stop clears the flag and sets the event.
  while (keepWaiting_ && !plat::IsEventSet(stopEvent_)) {
    SendQcdmg();
    plat::Sleep(500, stopEvent_);
    if (ReadVersion(2)) {
      Status(ResText(197));
      plat::Sleep(kSettlePauseMs, stopEvent_);
      return 1;
    }
  }
  Error(ResText(187));
  return 0;
}

int CModemDlThread::RereadPhoneInfo() {
  // A phone found in download mode has nothing reread, and this counts as success.
  if (!foundInDiag_) return 1;
  // Up to five attempts; after the first answer the version is read once more. The step returns 1
  // even when the phone never answers.
  for (int i = 0; i < 5; ++i) {
    SendQcdmg();
    if (ReadVersion(2)) {
      ReadVersion(2);
      break;
    }
    plat::Sleep(500, stopEvent_);
  }
  return 1;
}

int CModemDlThread::BackupNV() {
  // Skipped, counting as success, when the phone was not in diagnostic mode or no backup switch is
  // on.
  if (!foundInDiag_ || !(nv_.backupESN || nv_.backupRF || nv_.backupORVONV)) return 1;
  // A fresh item store, so no value from an earlier run is kept.
  nvFile_ = std::make_unique<CNVFile>();
  int result = 1;
  if (nv_.backupESN) result = StoreIdentity();
  if (result && (nv_.backupRF || nv_.backupORVONV)) {
    if (nv_.backupRF) result = LoadItemList(kRfItemList);
    if (result && nv_.backupORVONV) result = LoadItemList(kOrvoNvItemList);
    if (result) result = BackupNVItems();
  }
  // The file is saved even when only the identity was backed up.
  if (result) result = SaveBackupFile();
  // The settle pause runs whether or not the backup succeeded.
  plat::Sleep(kSettlePauseMs, stopEvent_);
  return result;
}

int CModemDlThread::StoreIdentity() {
  if (BackupEsnOrMeid()) return 1;
  Error(ResFormat(215, MeidFlag() ? "NV_MEID" : "NV_ESN"));
  return 0;
}

int CModemDlThread::LoadItemList(const char* name) {
  if (nvFile_->LoadStruct(name)) return 1;
  Error(ResFormat(215, name));
  return 0;
}

int CModemDlThread::FindPhoneInDiagMode() {
  if (IdentifyInDiagMode()) return 1;
  Error(ResText(188));
  return 0;
}

void CModemDlThread::OnFinished() {
  meidNotSupported_ = 0;
  PostSuccess();
}

void CModemDlThread::PostSuccess() {
  SetStatusText(ResText(189));
  PostNotify(WM_DOWNLOADTHREAD_SUCCESS);
}

// The checks run in this order and stop at the first failure.
int CModemDlThread::CheckImageGate() { return CheckImages() && CheckMultiFolder() && CheckVersionAllowed(); }

int CModemDlThread::CheckMultiFolder() {
  // Only a multi-image download needs its folder to exist.
  if (IsMulti() && !DirExists(params_.mulPath)) {
    Error(ResText(255));
    return 0;
  }
  return 1;
}

int CModemDlThread::EnterFastboot() {
  if (!dm_) return 0;
  // A zero from EnterToFastboot counts as success.
  return RetryWithPause(2, 50, stopEvent_, [&] { return dm_->EnterToFastboot() == 0; }) ? 1 : 0;
}
