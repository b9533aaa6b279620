// The five operations of the modem-side worker. Each opens the port at the
// run's baud and closes it again before it returns.
#include <cstring>
#include <ctime>

#include "engine/common/downloadparam.h"
#include "engine/common/filehelpers.h"
#include "engine/common/nvfile.h"
#include "engine/common/workermessages.h"
#include "engine/worker/restext.h"
#include "modemlib/modemthread.h"
#include "platform/timing.h"

namespace {

constexpr DWORD kReconnectedPauseMs = 5000;
constexpr double kNvOperationTotal = 0.3;
// The file that a backup into a folder writes.
constexpr const char kFolderBackupName[] = "/Backup.ovd";

}  // namespace

int CModemDlThread::ReadDevice() {
  if (!OpenPort(baud_, 0, 8, 0)) return 0;
  SendQcdmg();
  int result = FindPhoneInDiagMode();
  ClosePort();
  return result;
}

int CModemDlThread::Download() {
  PostNotify(WM_DOWNLOADTHREAD_START);
  status_.Reset();
  downloadStart_ = std::time(nullptr);
  int result = 0;
  if (OpenPort(baud_, 0, 8, 0)) {
    if (Detect() && ImageGate() && BackupNV() && SwitchToDownload() && CheckBeforeFlash() && FlashByPlugin() &&
        ReconnectAfterFlash()) {
      if (foundInDiag_) plat::Sleep(kReconnectedPauseMs, stopEvent_);
      if (RestoreNV()) {
        RereadPhoneInfo();
        OnFinished();
        result = 1;
      }
    }
    ClosePort();
    downloadEnd_ = std::time(nullptr);
  }
  PostNotify(WM_DOWNLOADTHREAD_END);
  return result;
}

int CModemDlThread::BackupNVToFolder() {
  progress_.Plan(kNvOperationTotal);
  const std::string folder = backupPath_;
  if (!DirExists(folder)) {
    Error(ResText(342));
    return 0;
  }
  if (!OpenPort(baud_, 0, 8, 0)) return 0;
  // Values held from an earlier operation must not stand in for this
  // phone's: the item store keeps the first value of an id.
  nvFile_ = std::make_unique<CNVFile>();
  SendQcdmg();
  int result = FindPhoneInDiagMode() && LoadItemList(kOrvoNvItemList) && LoadItemList(kRfItemList) &&
               StoreIdentity() && BackupNVItems() && SaveBackupAs(folder + kFolderBackupName);
  if (result) PostSuccess();
  ClosePort();
  return result;
}

int CModemDlThread::RestoreNVFromFile() {
  progress_.Plan(kNvOperationTotal);
  const std::string file = backupPath_;
  if (!FileExists(file)) {
    Error(ResText(342));
    return 0;
  }
  if (!OpenPort(baud_, 0, 8, 0)) return 0;
  int result = 0;
  SendQcdmg();
  if (FindPhoneInDiagMode() && GoOffline()) {
    nvFile_->ClearItems();
    nvFile_->LoadStruct(kRfItemList);
    nvFile_->LoadStruct(kOrvoNvItemList);
    nvFile_->SetMEIDFlag(MeidFlag() != 0);
    const bool loaded = nvFile_->LoadBackup(file);
    meidNotSupported_ = nvFile_->GetMEIDNotSupported() ? 1 : 0;
    SPC_S_TYPE spc{};
    std::strncpy(spc.sec_code, nv_.SPC.c_str(), sizeof spc.sec_code);
    if (!loaded) {
      // A file that fails its check holds nothing to trust, its identity
      // line included.
      Error(ResFormat(195, "NV", 0));
    } else if (!CheckSPCRetry(spc, 2)) {
      // Items written without the code would be refused one by one.
      Error(ResFormat(195, "SPC", 0));
    } else if (RestoreNVItems() && RestoreESNMEID()) {
      Status(ResText(186));
      ChangeModeRetry(MODE_RESET_F, 2);
      RereadPhoneInfo();
      result = 1;
    }
  }
  ClosePort();
  if (result) PostSuccess();
  return result;
}

int CModemDlThread::RunFastboot() {
  SetStatusText(ResText(343));
  int result = 0;
  if (OpenPort(baud_, 0, 8, 0)) {
    result = EnterFastboot();
    ClosePort();
  }
  if (!result) Error(ResText(344));
  return result;
}
