/*
 * Sets up and drives one CNormalDlThread run. SetParams copies the page's parameters and resets
 * the stop event, status text and progress. Run chains the steps so that the first 0 ends the run,
 * and ChoosePlugin picks the flash plug-in from the download type, chip code and flash kind.
 */
#include "engine/worker/normaldlthread.h"

#include "engine/common/configkeys.h"
#include "engine/common/inifile.h"
#include "engine/common/workermessages.h"
#include "engine/worker/textutil.h"
#include "platform/event.h"

CNormalDlThread::CNormalDlThread(std::string portName, std::string portType, plat::MailboxPtr owner)
    : CDownloadThread(std::move(portName), std::move(portType), 0, std::move(owner)), portType_(dlType_) {
  params_.baud = 0;
}

CNormalDlThread::~CNormalDlThread() = default;

void CNormalDlThread::SetParams(const DownloadParam& params) {
  params_.baud = params.baud;
  params_.appPath = params.appPath;
  params_.bootPath = params.bootPath;
  params_.ramPath = params.ramPath;
  params_.mulPath = params.mulPath;
  params_.dlType = params.dlType;
  params_.eraseEFS = params.eraseEFS;
  params_.eraseISO = params.eraseISO;
  params_.CHECKSUM = params.CHECKSUM;
  params_.NEWBOOT = params.NEWBOOT;
  params_.CHECKMATCH = params.CHECKMATCH;
  params_.trusted = params.trusted;
  plat::ResetEvent(stopEvent_);
  SetStatusText(std::string());
  progress_.Clear();
  // The base's baud_ and dlType_ follow the new parameters too, so OpenPort in Run uses this baud
  // rate.
  baud_ = params.baud;
  dlType_ = params.dlType;
}

void CNormalDlThread::SetDefaultMsmSource(std::shared_ptr<IDefaultMsmSource> source) {
  defaultMsm_ = std::move(source);
}

void CNormalDlThread::Run() {
  keepWaiting_ = 1;
  PostNotify(WM_DOWNLOADTHREAD_START);
  status_.Reset();
  if (OpenPort(baud_, 0, 8, 0)) {
    bool done = Detect() && ImageGate() && BackupNV() && SwitchToDownload() && CheckBeforeFlash() &&
                FlashByPlugin() && ReconnectAfterFlash() && RestoreNV();
    if (done) {
      // Its result is ignored; it runs only after every step succeeded.
      RereadPhoneInfo();
      OnFinished();
    }
  }
  ClosePort();
  PostNotify(WM_DOWNLOADTHREAD_END);
}

void CNormalDlThread::CalcTotal() {
  // "Unknown" when there is no ini file or no entry for this MSM type.
  std::string layout = ini_ ? ini_->ReadString(cfg::kMulType, msmType_, "Unknown") : std::string("Unknown");
  progress_.PlanNormal(params_, nv_, foundInDiag_ != 0, chipCode_, layout);
}

void CNormalDlThread::ReadMsmType() {
  CDownloadThread::ReadMsmType();
  // Applies only to multi runs with chip code "0" or none and a source set; an empty default name
  // keeps the MSM type read from the phone.
  if ((chipCode_ == "0" || chipCode_.empty()) && IsMulti() && defaultMsm_) {
    std::string name = defaultMsm_->GetDefaultMsm();
    if (!name.empty()) msmType_ = name;
  }
}

FlashPlugin ChoosePlugin(const std::string& dlType, const std::string& chipCode, DWORD flashKind) {
  if (EqualNoCase(dlType, "MULTI")) return FlashPlugin::Mirrow;
  // For example, chip "154" with flash kind 2 runs Pellik, while the same chip with flash kind 1
  // runs Lathen.
  if ((chipCode == "154" || chipCode == "155") && flashKind != 1) return FlashPlugin::Pellik;
  return FlashPlugin::Lathen;
}
