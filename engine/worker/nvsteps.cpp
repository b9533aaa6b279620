// Saving NV items before the download and writing them back after the
// phone has restarted.
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "diag/dmcmd.h"
#include "engine/common/appfolder.h"
#include "engine/common/nvfile.h"
#include "engine/common/workermessages.h"
#include "engine/worker/backuppath.h"
#include "engine/worker/downloadthread.h"
#include "engine/worker/restext.h"
#include "engine/worker/retrysteps.h"
#include "platform/event.h"
#include "platform/files.h"
#include "platform/timing.h"

namespace {

constexpr int kFolderTries = 2;

bool MakeFolder(const std::string& path, HANDLE stop) {
  for (int i = 0; i < kFolderTries; ++i) {
    if (plat::DirectoryExists(path) || plat::CreatePrivateDirectory(path)) return true;
    plat::Sleep(100, stop);
  }
  return plat::DirectoryExists(path);
}

}  // namespace

double CDownloadThread::NvItemShare(std::size_t items) const {
  if (items == 0) return 0;
  double share = (nv_.backupRF ? 0.3 : 0) + (nv_.backupORVONV ? 0.05 : 0) + (nv_.backupQCN ? 0.3 : 0);
  return share / static_cast<double>(items);
}

int CDownloadThread::BackupNV() {
  if (!foundInDiag_ || !AnyNvOption()) return 1;
  PostNotify(WM_DOWNLOADTHREAD_WAIT);
  nvFile_ = std::make_unique<CNVFile>();
  if (nv_.backupESN) BackupEsnOrMeid();
  if (nv_.backupRF) nvFile_->LoadStruct(kRfItemList);
  if (nv_.backupORVONV) nvFile_->LoadStruct(kOrvoNvItemList);
  if (nv_.backupQCN) nvFile_->LoadStruct(kQcnItemList);
  int result = 0;
  if (BackupNVItems()) {
    PostNotify(WM_DOWNLOADTHREAD_CONTINUE);
    result = SaveBackupFile();
  }
  plat::Sleep(1000, stopEvent_);
  return result;
}

int CDownloadThread::BackupEsnOrMeid() { return MeidFlag() ? StoreMeidItem() : StoreEsnItem(); }

int CDownloadThread::StoreEsnItem() {
  if (!nvFile_) return 0;
  if (Esn() == 0) ReadESN();
  std::uint32_t esn = Esn();
  // An ESN that could not be read is not kept: a zero written back would
  // wipe the phone's identity.
  if (esn == 0) return 0;
  BYTE data[kNvItemSize] = {};
  for (int i = 0; i < 4; ++i) data[i] = static_cast<BYTE>(esn >> (8 * i));
  Status(ResFormat(193, "NV_ESN"));
  return nvFile_->SetItem(kNvItemEsn, data) ? 1 : 0;
}

int CDownloadThread::StoreMeidItem() {
  if (!dm_ || !nvFile_ || !MeidFlag()) return 0;
  BYTE data[kNvItemSize] = {};
  GetMeid(data);
  Status(ResFormat(193, "NV_MEID"));
  return nvFile_->SetItem(kNvItemMeid, data) ? 1 : 0;
}

int CDownloadThread::BackupNVItems() {
  if (!nvFile_ || !dm_) return 0;
  std::vector<WORD> ids;
  std::vector<std::string> names;
  nvFile_->GetDefinedItems(ids, names);
  const double share = NvItemShare(ids.size());
  // A phone that answers none of the reads leaves a backup without its
  // calibration: flashing it then would lose the items for good. One read
  // answered, whatever the item's status, shows the phone serves them.
  const std::string* asked = nullptr;
  bool answered = false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == kNvItemEsn) continue;
    if (!keepWaiting_) {
      Error(ResFormat(215, names[i].c_str()));
      return 0;
    }
    Status(ResFormat(193, names[i].c_str()));
    NV_S_TYPE packet{};
    bool read = RetryWithPause(3, 50, stopEvent_, [&] {
      packet = NV_S_TYPE{};
      packet.item = ids[i];
      return dm_->ReadNV(packet) == DMSS_RET_SUCCESS;
    });
    asked = &names[i];
    answered = answered || read;
    if (read && packet.nv_stat == 0) {
      if (ids[i] == kNvItemMeid && !MeidFlag()) continue;
      if (!nvFile_->SetItem(ids[i], packet.item_data)) {
        Error(ResFormat(215, names[i].c_str()));
        return 0;
      }
    }
    AddProgress(share);
  }
  if (asked && !answered) {
    Error(ResFormat(215, asked->c_str()));
    return 0;
  }
  return 1;
}

int CDownloadThread::SaveBackupFile() {
  if (!nvFile_) return 0;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  BackupPlace place = MakeBackupPlace(GetAppDir(), GetProductName(), GetESNMEID(), portName_, local);
  for (const std::string& folder : place.folders) MakeFolder(folder, stopEvent_);
  backupPath_ = place.file;
  return SaveBackupAs(backupPath_);
}

int CDownloadThread::SaveBackupAs(const std::string& path) {
  // The phone is switched and flashed next: the backup must be whole and on
  // the disk before that, or the run ends here.
  if (nvFile_ && nvFile_->SaveBackup(path) && plat::FlushFileToDisk(path)) return 1;
  Error(ResFormat(215, path.substr(path.rfind('/') + 1).c_str()));
  return 0;
}

int CDownloadThread::RestoreNV() {
  if (!foundInDiag_ || !AnyNvOption()) return 1;
  return WaitForPhone() && RestoreSteps() ? 1 : 0;
}

int CDownloadThread::WaitForPhone() {
  PostNotify(WM_DOWNLOADTHREAD_WAIT);
  // Stop clears the flag and sets the event; a stop that came before the run
  // set the flag again still ends the wait through the event.
  while (keepWaiting_ && !plat::IsEventSet(stopEvent_)) {
    if (!plat::Sleep(500, stopEvent_)) break;
    if (ProbeDiag()) {
      PostNotify(WM_DOWNLOADTHREAD_CONTINUE);
      Status(ResText(197));
      plat::Sleep(1000, stopEvent_);
      return 1;
    }
  }
  Error(ResText(187));
  return 0;
}

int CDownloadThread::RestoreSteps() {
  if (!nvFile_ || !dm_ || !GoOffline()) return 0;
  SPC_S_TYPE spc{};
  std::strncpy(spc.sec_code, nv_.SPC.c_str(), sizeof spc.sec_code);
  nvFile_->ClearItems();
  nvFile_->SetMEIDFlag(MeidFlag() != 0);
  bool loaded = nvFile_->LoadBackup(backupPath_);
  meidNotSupported_ = nvFile_->GetMEIDNotSupported() ? 1 : 0;
  CheckSPCRetry(spc, 2);
  const bool items = nv_.backupRF || nv_.backupORVONV || nv_.backupQCN;
  if ((items || nv_.backupESN) && !loaded) {
    // Nothing can be written back from a backup that does not load.
    Error(ResFormat(195, "NV", 0));
    return 0;
  }
  if (items && !RestoreNVItems()) return 0;
  if (nv_.backupESN && !RestoreESNMEID()) return 0;
  Status(ResText(186));
  ChangeModeRetry(MODE_RESET_F, 2);
  return ReopenPort();
}

int CDownloadThread::RestoreNVItems() {
  std::vector<WORD> ids;
  std::vector<std::string> names;
  // Each item adds the share it added in the backup: the total over every
  // defined item, however many of them the backup holds.
  nvFile_->GetDefinedItems(ids, names);
  const double share = NvItemShare(ids.size());
  nvFile_->GetBackupItems(ids, names);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    NV_S_TYPE packet{};
    packet.item = ids[i];
    nvFile_->GetItem(ids[i], packet.item_data);
    if (!RetryWithPause(5, 50, stopEvent_, [&] { return dm_->WriteNV(packet) == DMSS_RET_SUCCESS; })) {
      Error(ResFormat(195, names[i].c_str(), static_cast<int>(ids[i])));
      return 0;
    }
    Status(ResFormat(194, names[i].c_str()));
    AddProgress(share);
  }
  return 1;
}

int CDownloadThread::RestoreESNMEID() {
  NV_S_TYPE packet{};
  WORD id = 0;
  // A backup without an identity line has nothing to write back.
  if (!nvFile_->ReadEsnMeidFromBackup(backupPath_, packet.item_data, id)) return 1;
  packet.item = id;
  for (int i = 0; i < 5; ++i) {
    if (dm_->WriteNV(packet) == DMSS_RET_SUCCESS) return 1;
  }
  Error(ResFormat(195, "ESN/MEID", 0));
  return 0;
}

int CDownloadThread::ChangeModeRetry(MODE_CHANGE_E_TYPE mode, int tries) {
  if (!RetryWithPause(tries, 50, stopEvent_, [&] { return dm_->ChangeMode(mode) == DMSS_RET_SUCCESS; })) return 0;
  plat::Sleep(1000, stopEvent_);
  return 1;
}

int CDownloadThread::CheckSPCRetry(const SPC_S_TYPE& spc, int tries) {
  if (!RetryWithPause(tries, 50, stopEvent_, [&] { return dm_->CheckSPC(spc) == DMSS_RET_SUCCESS; })) return 0;
  plat::Sleep(10, stopEvent_);
  return 1;
}
