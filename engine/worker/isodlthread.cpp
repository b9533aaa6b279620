/*
 * Carries out one ISO-area download per Run. The port is opened and the phone detected in
 * diagnostic mode, then a RAM loader is found and the image size checked against IsoRoom. After
 * that the phone is switched to download mode and the plug-in writes the image. Each step returns
 * 0 to end the run, and the port is closed and the ISO job cleared whatever the outcome, so each
 * run needs SetISOFile again.
 */
#include "engine/worker/isodlthread.h"

#include <algorithm>

#include "engine/common/filehelpers.h"
#include "engine/common/workermessages.h"
#include "engine/worker/pluginlibrary.h"
#include "engine/worker/ramsearch.h"
#include "engine/worker/restext.h"
#include "platform/event.h"
#include "plugins/common/plugin_exports.h"

namespace {

constexpr int kIsoBaud = 115200;
constexpr std::int64_t kAddressSpace = std::int64_t{1} << 32;
constexpr double kMiB = 1048576.0;

}  // namespace

std::int64_t IsoRoom(const ISOPARTITIONINFO_S_TYPE& area) {
  const std::int64_t start = area.start;
  // With start 0xFFFF0000 and length 0x20000, the end is cut to 0x100000000; a write address of
  // 0xFFFF8000 then leaves 0x8000 bytes.
  const std::int64_t end = std::min<std::int64_t>(start + area.length, kAddressSpace);
  const std::int64_t write = area.writeAddr;
  // A write address equal to the end gives 0 bytes of room, not -1.
  return write >= start && write <= end ? end - write : -1;
}

CISODLThread::CISODLThread(std::string portName, std::string portType, plat::MailboxPtr owner)
    : CDownloadThread(std::move(portName), std::move(portType), kIsoBaud, std::move(owner)) {}

CISODLThread::~CISODLThread() = default;

void CISODLThread::SetISOFile(const std::string& path) {
  isoPath_ = path;
  isoJob_ = true;
}

void CISODLThread::Run() {
  PostNotify(WM_DOWNLOADTHREAD_START);
  status_.Reset();
  if (OpenPort(baud_, 0, 8, 0)) {
    // The first step that returns 0 ends the run, and OnFinished runs only after every step
    // succeeded.
    if (Detect() && FindRamFile() && CheckIsoSpace() && SwitchToDownload() && RunIsoDownload()) OnFinished();
  }
  ClosePort();
  isoJob_ = false;
  isoPath_.clear();
  PostNotify(WM_DOWNLOADTHREAD_END);
}

void CISODLThread::CalcTotal() { progress_.PlanISO(isoJob_); }

int CISODLThread::Detect() {
  Status(ResText(155));
  SendQcdmg();
  if (!IdentifyInDiagMode()) {
    PostNotify(WM_DETECTTHREAD_NOPHONE);
    return 0;
  }
  if (iso_.length == 0) {
    Error(ResText(339));
    return 0;
  }
  ReadMsmType();
  CalcTotal();
  AddProgress(0.1);
  return 1;
}

int CISODLThread::FindRamFile() {
  // A loader found for another type of phone is not this phone's.
  if (!ramPath_.empty() && ramMsmType_ == msmType_) return 1;
  if (dlType_.empty()) dlType_ = "UART";
  ramPath_ = FindProgramRamLoader(msmType_, dlType_, flashKind_);
  // Records the type that the cached loader belongs to.
  ramMsmType_ = msmType_;
  if (!ramPath_.empty()) return 1;
  Error(ResText(177));
  return 0;
}

int CISODLThread::CheckIsoSpace() {
  if (!isoJob_) return 1;
  if (!FileExists(isoPath_)) {
    Error(ResText(338));
    return 0;
  }
  const std::int64_t room = IsoRoom(iso_);
  if (room >= 0 && room >= GetStreamFileSize(isoPath_)) return 1;
  // The message gives the room in MiB, so 3145728 bytes show as 3.0; a write address outside the
  // area shows as 0.
  Error(ResFormat(331, static_cast<double>(std::max<std::int64_t>(room, 0)) / kMiB));
  return 0;
}

int CISODLThread::RunIsoDownload() {
  auto result = RunPlugin<LathenIsoDownloadFn>(plugins::kLathenDll, plugins::kIsoDownloadExport, port_, &stopEvent_,
                                               ramPath_.c_str(), isoPath_.c_str(), &iso_,
                                               &CDownloadThread::DownloadThreadCallback, static_cast<void*>(this));
  // No result means the plug-in did not run, and the baud rate is left as it is.
  if (!result) return 0;
  RestoreBaud();
  // Only a plug-in result of 1 counts as success.
  return *result == 1 ? 1 : 0;
}
