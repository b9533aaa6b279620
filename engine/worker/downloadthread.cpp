/*
 * Builds and tears down a worker's protocol clients and stop event, keeps the phone data the
 * user-interface thread reads under one lock, and posts the worker's messages to the owner's
 * mailbox. Status and Error store their text before posting, and AddProgress posts the new
 * percentage after each share. The plug-in callback passes every event to the CDLStatus member,
 * which calls back into SetStatusText, AddProgress, PostNotify, ReopenPort and SetFlashType.
 * BeforeStart has to run before each run so that neither the stop event nor the last phone's data
 * carries over.
 */
#include "engine/worker/downloadthread.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "diag/dmcmd.h"
#include "engine/common/appfolder.h"
#include "engine/common/inifile.h"
#include "engine/common/numtext.h"
#include "engine/common/nvfile.h"
#include "engine/common/workermessages.h"
#include "engine/worker/restext.h"
#include "engine/worker/textutil.h"
#include "platform/event.h"
#include "protocol/dlcmd.h"

// status_ receives this worker as its owner; any port type starting with "USB" is cut to exactly
// "USB".
CDownloadThread::CDownloadThread(std::string portName, std::string portType, int baud, plat::MailboxPtr owner)
    : portName_(std::move(portName)),
      baud_(baud),
      dlType_(portType.compare(0, 3, "USB") == 0 ? std::string("USB") : std::move(portType)),
      owner_(std::move(owner)),
      status_(this) {
  stopEvent_ = plat::CreateEvent(false);
  plat::ResetEvent(stopEvent_);
  // Both protocol clients wait on the same stop event, so Stop interrupts whichever one the run is
  // using.
  dl_ = std::make_unique<CDLCmd>(stopEvent_);
  dm_ = std::make_unique<CDMCmd>(stopEvent_);
  ini_ = std::make_unique<CIniFile>(GetAppDir() + "config.ini");
}

CDownloadThread::~CDownloadThread() {
  // The clients are detached from the port before it is closed, and are destroyed before the stop
  // event they were given is closed.
  if (!IsNullHandle(port_)) {
    dl_->Detach();
    dm_->Detach();
    plat::CloseHandle(port_);
  }
  dl_.reset();
  dm_.reset();
  plat::CloseHandle(stopEvent_);
}

void CDownloadThread::Stop() {
  // Waiting is cleared before the event is set, so a loop woken by the event already sees that it
  // must end.
  keepWaiting_ = 0;
  plat::SetEvent(stopEvent_);
}

void CDownloadThread::SetNVOptions(const NvParam& nv) {
  nv_.backupESN = nv.backupESN;
  nv_.spare = nv.spare;
  nv_.backupRF = nv.backupRF;
  nv_.backupORVONV = nv.backupORVONV;
  nv_.backupQCN = nv.backupQCN;
  nv_.SPC = nv.SPC;
}

// --- texts shared with the user-interface thread ---

std::string CDownloadThread::GetStatusText() const {
  std::lock_guard<CLock> guard(lock_);
  return statusText_;
}

std::string CDownloadThread::GetSWVersion() const {
  std::lock_guard<CLock> guard(lock_);
  return swVersion_;
}

std::string CDownloadThread::GetProductName() const {
  std::lock_guard<CLock> guard(lock_);
  return productName_;
}

std::string CDownloadThread::GetFlashType() const {
  std::lock_guard<CLock> guard(lock_);
  return flashType_;
}

std::string CDownloadThread::GetESNMEID() const {
  std::lock_guard<CLock> guard(lock_);
  char text[32];
  // Seven MEID bytes, byte 6 first, give 14 digits; an ESN of 0x1234ABCD prints as "0x1234ABCD".
  if (meidFlag_) {
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x%02x", meid_[6], meid_[5], meid_[4], meid_[3],
                  meid_[2], meid_[1], meid_[0]);
  } else {
    std::snprintf(text, sizeof text, "0x%08X", esn_);
  }
  return text;
}

void CDownloadThread::SetStatusText(const std::string& text) {
  std::lock_guard<CLock> guard(lock_);
  statusText_ = text;
}

void CDownloadThread::SetSWVersion(const std::string& text) {
  std::lock_guard<CLock> guard(lock_);
  swVersion_ = text;
}

void CDownloadThread::SetProductName(const std::string& text) {
  std::lock_guard<CLock> guard(lock_);
  productName_ = text;
}

void CDownloadThread::SetFlashType(const std::string& name) {
  std::lock_guard<CLock> guard(lock_);
  flashType_ = name;
}

void CDownloadThread::SetEsn(std::uint32_t esn) {
  std::lock_guard<CLock> guard(lock_);
  esn_ = esn;
}

void CDownloadThread::SetMeid(const BYTE meid[7]) {
  std::lock_guard<CLock> guard(lock_);
  std::memcpy(meid_, meid, sizeof meid_);
}

void CDownloadThread::SetMeidFlag(int flag) {
  std::lock_guard<CLock> guard(lock_);
  meidFlag_ = flag;
}

std::uint32_t CDownloadThread::Esn() const {
  std::lock_guard<CLock> guard(lock_);
  return esn_;
}

void CDownloadThread::GetMeid(BYTE meid[7]) const {
  std::lock_guard<CLock> guard(lock_);
  std::memcpy(meid, meid_, sizeof meid_);
}

int CDownloadThread::MeidFlag() const {
  std::lock_guard<CLock> guard(lock_);
  return meidFlag_;
}

void CDownloadThread::BeforeStart() {
  plat::ResetEvent(stopEvent_);
  keepWaiting_ = 1;
  if (ForgetsPhoneAtStart()) ResetPhoneInfo();
}

void CDownloadThread::ResetPhoneInfo() {
  {
    // The shared fields are cleared under one lock so the user-interface thread never reads a mix
    // of two phones; the remaining fields belong to the worker thread only.
    std::lock_guard<CLock> guard(lock_);
    esn_ = 0;
    std::memset(meid_, 0, sizeof meid_);
    meidFlag_ = 0;
    swVersion_.clear();
    productName_.clear();
    flashType_.clear();
  }
  msmType_.clear();
  buildText_.clear();
  chipCode_.clear();
  nvItem20060_.clear();
  iso_ = ISOPARTITIONINFO_S_TYPE{};
  fileVersion_.Clear();
  foundInDiag_ = 0;
  alreadyInDownloader_ = 0;
  alternatePing_ = 0;
  meidNotSupported_ = 0;
  // The flash kind stays: a normal run picks an MSM6500 phone's RAM loader
  // before it reads the boot block, by the flash kind of the row's last
  // phone.
}

// --- messages ---

void CDownloadThread::PostNotify(UINT message, LPARAM lParam) {
  if (!owner_) return;
  // wParam is the number after "COM", e.g. "COM12" gives 12; a name of three characters or fewer
  // gives 0. The worker's address goes along as the last value.
  WPARAM port = static_cast<WPARAM>(portName_.size() > 3 ? LeadingInt(portName_.substr(3)) : 0);
  owner_->Post(message, port, lParam, reinterpret_cast<std::uintptr_t>(this));
}

void CDownloadThread::Status(const std::string& text) {
  SetStatusText(text);
  PostNotify(WM_DOWNLOADTHREAD_STATUS);
}

void CDownloadThread::Error(const std::string& text) {
  SetStatusText(text);
  PostNotify(WM_DOWNLOADTHREAD_ERROR);
}

void CDownloadThread::PluginLoadFailed() { Error(ResText(326)); }  // "Load dll fail!"

void CDownloadThread::AddProgress(double share) {
  progress_.Add(share);
  PostProgress();
}

void CDownloadThread::PostProgress() {
  // The fraction times 100 is cut to an integer, e.g. 0.456 posts 45.
  PostNotify(WM_DOWNLOADTHREAD_PROGRESS, static_cast<LPARAM>(progress_.Fraction() * 100));
}

void CDownloadThread::OnFinished() {
  // An unsupported MEID replaces SUCCESS with its own message and clears the flag, so the next run
  // starts without it.
  if (meidNotSupported_) {
    PostNotify(WM_DOWNLOADTHREAD_MEITNOTSUP);
    meidNotSupported_ = 0;
    return;
  }
  // On success the status text becomes the software version before SUCCESS is posted.
  SetStatusText(GetSWVersion());
  PostNotify(WM_DOWNLOADTHREAD_SUCCESS);
}

void CDownloadThread::OnPluginEvent(int code, DWORD a, DWORD b, DWORD c, const char* text) {
  status_.OnCallback(code, a, b, c, text);
}

void CDownloadThread::DownloadThreadCallback(int code, DWORD a, DWORD b, DWORD c, const char* text, void* context) {
  // Static so that a plug-in can call it as a plain function; a null context drops the event.
  if (!context) return;
  static_cast<CDownloadThread*>(context)->OnPluginEvent(code, a, b, c, text);
}

bool CDownloadThread::IsMulti() const { return EqualNoCase(dlType_, "MULTI"); }

bool CDownloadThread::AnyNvOption() const {
  // spare and SPC do not count as options that need a backup.
  return nv_.backupESN || nv_.backupRF || nv_.backupORVONV || nv_.backupQCN;
}
