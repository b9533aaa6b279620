// Taking the phone offline, switching it to the downloader, reconnecting,
// and reading it again after the restart.
#include "diag/dmcmd.h"
#include "engine/common/configkeys.h"
#include "engine/common/inifile.h"
#include "engine/worker/downloadthread.h"
#include "engine/worker/restext.h"
#include "platform/text.h"
#include "platform/timing.h"
#include "protocol/dlcmd.h"

namespace {

constexpr int kOfflineTries = 10;
constexpr int kOfflineStatusReads = 3;
constexpr int kDownloaderTries = 10;

}  // namespace

bool CDownloadThread::IsOfflineWanted() const {
  // Goes offline unless this MSM type's configuration sets kNotGoToOffline to 1; with no ini file
  // loaded it always goes offline.
  return !ini_ || ini_->ReadInt(cfg::kNotGoToOffline, msmType_, 0) != 1;
}

int CDownloadThread::GoOffline() {
  if (!IsOfflineWanted()) return 1;
  if (!dm_) return 0;
  Status(ResText(162));
  plat::Sleep(200, stopEvent_);
  // At most 10 mode requests, each followed by 3 status reads 1 s apart, so roughly 31 s in all
  // before error 160.
  for (int i = 0; i < kOfflineTries; ++i) {
    plat::Sleep(100, stopEvent_);
    dm_->ChangeMode(MODE_OFFLINE_F);
    for (int j = 0; j < kOfflineStatusReads; ++j) {
      plat::Sleep(1000, stopEvent_);
      STATUS_S_TYPE status{};
      // The read must succeed and also show offline mode.
      if (dm_->ReadStatus(status) == DMSS_RET_SUCCESS && IsOfflineMode(status)) {
        return 1;
      }
    }
  }
  Error(ResText(160));
  return 0;
}

int CDownloadThread::RequestDownloader() {
  if (!dm_) return 0;
  Status(ResText(163));
  for (int i = 0; i < kDownloaderTries; ++i) {
    plat::Sleep(100, stopEvent_);
    DMSS_RET_E_TYPE r = dm_->SwitchToDownloader();
    if (r == DMSS_RET_SUCCESS || r == DMSS_RET_DOWNLOAD_MODE) {
      // Records whether the phone was already in the downloader.
      alreadyInDownloader_ = r == DMSS_RET_DOWNLOAD_MODE;
      return 1;
    }
  }
  Error(ResText(161));
  return 0;
}

int CDownloadThread::ReconnectAfterSwitch() {
  // A single-port phone answering 3 no-op probes on the open port needs no reopen; otherwise the
  // port is reopened and given 3 s to settle.
  if (!IsMulti() && ProbeDLNop(3)) return 1;
  if (!ReopenPort()) return 0;
  plat::Sleep(3000, stopEvent_);
  return 1;
}

int CDownloadThread::SwitchToDownload() {
  if (!dl_ || !dm_) return 0;
  // Only a phone detected in diagnostic mode needs switching; for other phones this step only adds
  // progress.
  if (foundInDiag_) {
    if (!GoOffline() || !RequestDownloader() || !ReconnectAfterSwitch()) return 0;
    ProbeDLNop(10);
  }
  AddProgress(0.1);
  return 1;
}

int CDownloadThread::ReconnectAfterFlash() {
  if (!foundInDiag_) return 1;
  plat::Sleep(3000, stopEvent_);
  return ReopenPort();
}

int CDownloadThread::RereadPhoneInfo() {
  if (!foundInDiag_) return 1;
  // Up to 5 probes 500 ms apart; returns 1 whether or not one was answered.
  for (int i = 0; i < 5; ++i) {
    if (ProbeDiag()) {
      ReadEsnMeid();
      ReadVersion(2);
      ReadBuildID(2);
      break;
    }
    plat::Sleep(500, stopEvent_);
  }
  return 1;
}

bool CDownloadThread::ReadTrustMode() const {
  if (!ini_) return false;
  // The trimmed value must be exactly "1".
  return plat::Trim(ini_->ReadString(cfg::kTrustMode, msmType_, cfg::kTrustModeDefault)) == "1";
}
