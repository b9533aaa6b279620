/*
 * Drives one save-download run. Run opens the port at 115200 baud and chains the steps with &&, so
 * the first step that fails ends the run. The image kind comes from the configuration's
 * multi-image entry for the phone's MSM type. That kind decides which RAM loader is searched for,
 * how the folder is checked and which plug-in export runs. BeginRun and EndRun bracket every run,
 * whether or not the port opens, keeping the saved-download count balanced. They also reset the
 * per-run image kind and download type.
 */
#include "engine/worker/corvexthread.h"

#include <filesystem>
#include <system_error>

#include "engine/common/appfolder.h"
#include "engine/common/configkeys.h"
#include "engine/common/filefinder.h"
#include "engine/common/filehelpers.h"
#include "engine/common/inifile.h"
#include "engine/common/savedlcount.h"
#include "engine/common/workermessages.h"
#include "engine/worker/pluginlibrary.h"
#include "engine/worker/ramsearch.h"
#include "engine/worker/restext.h"
#include "platform/event.h"
#include "platform/timing.h"
#include "plugins/common/plugin_exports.h"

namespace {

constexpr int kSaveBaud = 115200;
// Default passed to ReadString: a result equal to it marks a NOR layout, and any other value marks
// NAND.
constexpr char kNorLayout[] = "unknown";
constexpr DWORD kAfterVersionMs = 200;

// Name patterns of a NOR set's RAM loader in the image folder, in the order
// they are tried. The second and fourth hold the words "resident program"
// in code page 936, as such loaders are named.
struct NamePattern {
  const char* name;
  const char* extension;
};
constexpr NamePattern kNorLoaderNames[] = {
    {"*ram*", ".bin"},
    {"*\xD7\xA4\xC1\xF4\xB3\xCC\xD0\xF2*", ".bin"},
    {"*ram*", ".mbn"},
    {"*\xD7\xA4\xC1\xF4\xB3\xCC\xD0\xF2*", ".mbn"},
};
constexpr NamePattern kSaveImageNames[] = {{"*save*", ".bin"}, {"*save*", ".mbn"}};

// The first entry of folder that matches one of the patterns, in their order.
template <std::size_t N>
std::string FindFirstOf(const std::string& folder, const NamePattern (&patterns)[N]) {
  for (const NamePattern& p : patterns) {
    std::string found = CFileFinder(folder, p.extension).FindFirst(p.name);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

// The base is built first, so portType_ copies the dlType_ the base set from portType. BeginRun
// restores dlType_ from it on each run.
CCorvexThread::CCorvexThread(std::string portName, std::string portType, plat::MailboxPtr owner)
    : CDownloadThread(std::move(portName), std::move(portType), kSaveBaud, std::move(owner)), portType_(dlType_) {}

CCorvexThread::~CCorvexThread() = default;

void CCorvexThread::SetFolder(const std::string& folder) { folder_ = folder; }

void CCorvexThread::Run() {
  PostNotify(WM_DOWNLOADTHREAD_START);
  BeginRun();
  if (OpenPort(baud_, 0, 8, 0)) {
    // Each step reports its own error before returning 0, as the steps here do through Error.
    // Short-circuiting then skips every later step.
    bool done = Detect() && DetermineImageKind() && FindFiles() && BackupNV() && SwitchToDownload() &&
                RunSavedImageDownload() && ReconnectAfterFlash() && RestoreNV();
    if (done) {
      // Runs only after the NV restore succeeded.
      RereadPhoneInfo();
      OnFinished();
    }
    ClosePort();
  }
  // Runs even when the port failed to open, balancing the increment in BeginRun.
  EndRun();
  PostNotify(WM_DOWNLOADTHREAD_END);
}

void CCorvexThread::BeginRun() {
  status_.Reset();
  imageKind_ = kUnknownImage;
  // Paired with the decrement in EndRun.
  IncrementSaveDownloadCount();
  keepWaiting_ = 1;
  // Nothing of the previous run's image kind passes to this one.
  dlType_ = portType_;
}

void CCorvexThread::EndRun() { DecrementSaveDownloadCount(); }

void CCorvexThread::CalcTotal() { progress_.PlanSave(nv_, foundInDiag_ != 0); }

int CCorvexThread::DetermineImageKind() {
  imageKind_ = kUnknownImage;
  // An empty MSM type leaves the kind unknown, and the run stops with error text 320.
  if (!msmType_.empty()) {
    if (ini_->ReadString(cfg::kMulType, msmType_, kNorLayout) != kNorLayout) {
      imageKind_ = kNandImage;
      // The mode switch then reopens the port as for a multi-image phone.
      dlType_ = "MULTI";
    } else {
      imageKind_ = kNorImage;
    }
  }
  if (imageKind_ != kUnknownImage) return 1;
  Error(ResText(320));
  return 0;
}

int CCorvexThread::FindFiles() { return FindRamLoader() && CheckImageFiles(); }

int CCorvexThread::FindRamLoader() {
  ramPath_.clear();
  if (!folder_.empty()) {
    // NAND takes the first .hex file of any name in the folder. NOR tries the loader name patterns
    // in their order.
    ramPath_ = imageKind_ == kNandImage ? CFileFinder(folder_, ".hex").FindFirst("*")
                                        : FindFirstOf(folder_, kNorLoaderNames);
  }
  if (ramPath_.empty()) {
    if (imageKind_ == kNandImage) {
      // Falls back to a .hex file in the program's Ram folder whose name matches the MSM type.
      if (!msmType_.empty()) ramPath_ = CFileFinder(GetAppDir() + "Ram", ".hex").FindFirst(msmType_);
    } else {
      // NOR falls back to the program's own loader, with "UART" as the download type when none is
      // set.
      if (dlType_.empty()) dlType_ = "UART";
      ramPath_ = FindProgramRamLoader(msmType_, dlType_, flashKind_);
    }
  }
  if (!ramPath_.empty()) return 1;
  Error(ResText(177));
  return 0;
}

int CCorvexThread::CheckImageFiles() {
  // NAND needs the folder to be an existing directory; NOR needs a save image file found in the
  // folder.
  if (imageKind_ == kNandImage ? CheckNandFolder() : FindSaveImage()) return 1;
  Error(ResText(324));
  return 0;
}

int CCorvexThread::CheckNandFolder() {
  std::error_code ec;
  // The error_code form keeps a file system error from throwing; any error counts as not a
  // directory.
  return !folder_.empty() && std::filesystem::is_directory(folder_, ec) ? 1 : 0;
}

int CCorvexThread::FindSaveImage() {
  saveImage_ = folder_.empty() ? std::string() : FindFirstOf(folder_, kSaveImageNames);
  return !saveImage_.empty() && FileExists(saveImage_) ? 1 : 0;
}

int CCorvexThread::RunSavedImageDownload() {
  switch (imageKind_) {
    case kNandImage:
      return DownloadNand();
    case kNorImage:
      return DownloadNor();
    // An unknown kind fails, although DetermineImageKind has already stopped the run in that case.
    default:
      return 0;
  }
}

int CCorvexThread::DownloadNand() {
  // Checks the version, then waits before the plug-in runs; the wait is given the stop event.
  VerifyVersion();
  plat::Sleep(kAfterVersionMs, stopEvent_);
  const BYTE trusted = ReadTrustMode() ? 1 : 0;
  // An empty result from RunPlugin counts as 0. Only a result of exactly 1 is success. The
  // callback gets this thread as its context.
  return RunPlugin<CorvexNandDownloadFn>(plugins::kCorvexDll, plugins::kNandDownloadExport, dl_.get(), trusted,
                                         msmType_.c_str(), folder_.c_str(), ramPath_.c_str(),
                                         &CDownloadThread::DownloadThreadCallback, static_cast<void*>(this))
                 .value_or(0) == 1
             ? 1
             : 0;
}

int CCorvexThread::DownloadNor() {
  return RunPlugin<CorvexNorDownloadFn>(plugins::kCorvexDll, plugins::kNorDownloadExport, dl_.get(),
                                        msmType_.c_str(), saveImage_.c_str(), ramPath_.c_str(),
                                        &CDownloadThread::DownloadThreadCallback, static_cast<void*>(this))
                 .value_or(0) == 1
             ? 1
             : 0;
}
