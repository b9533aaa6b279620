/*
 * CModemDlThread runs one of five modem-side operations on its own thread. StartOperation records
 * the operation and path, clears ended_ and starts the thread. Run dispatches on the operation and
 * stores the result in exitCode_ before setting ended_. GetExitCode reports that result only once
 * ended_ is set and the thread is no longer running. The constructor applies this library's port
 * settings and status table. SetParams maps the modem record onto the engine's DownloadParam, and
 * CalcTotal adds the multi-image layout to the engine's progress plan.
 */
#include "modemlib/modemthread.h"

#include <sys/stat.h>

#include "engine/common/configkeys.h"
#include "engine/common/inifile.h"
#include "engine/common/nvfile.h"

namespace {

constexpr DWORD kModemQcdmgPauseMs = 1500;
// The plug-in events this library knows.
constexpr int kModemLastEventCode = 44;

}  // namespace

CModemDlThread::CModemDlThread(std::string portName, std::string dlType, int baud, plat::MailboxPtr owner)
    : CNormalDlThread(std::move(portName), std::move(dlType), std::move(owner)) {
  // CArm9Download passes 0 here.
  baud_ = baud;
  portSettings_.lineRateFactor = 1;
  portSettings_.qcdmgPauseMs = kModemQcdmgPauseMs;
  status_.SetTable({kModemLastEventCode, false, false});
  // RestoreNVFromFile uses nvFile_ without creating one, so a store must exist from the start.
  nvFile_ = std::make_unique<CNVFile>();
}

CModemDlThread::~CModemDlThread() = default;

void CModemDlThread::SetParams(const DownloadParamArm9& param) {
  // Only these fields are copied; the port name and the NV switches reach the worker by other
  // calls.
  DownloadParam p;
  p.baud = param.baud;
  p.appPath = param.appPath;
  p.bootPath = param.bootPath;
  p.ramPath = param.ramPath;
  p.mulPath = param.mulPath;
  p.dlType = param.dlType;
  p.eraseEFS = param.eraseEFS;
  p.eraseISO = param.eraseISO;
  p.CHECKSUM = param.CHECKSUM;
  p.NEWBOOT = param.NEWBOOT;
  p.CHECKMATCH = param.CHECKMATCH;
  p.trusted = param.trusted;
  CNormalDlThread::SetParams(p);
}

bool CModemDlThread::StartOperation(int operation, const std::string& path) {
  // The fields below belong to the worker thread while it runs.
  if (IsRunning()) return true;
  operation_ = operation;
  // The path is kept only for the two NV operations.
  if (operation == kBackupNV || operation == kRestoreNV) backupPath_ = path;
  // Cleared before the start so GetExitCode cannot report the previous operation's result.
  ended_ = false;
  return Start();
}

bool CModemDlThread::GetExitCode(DWORD& code) const {
  if (!ended_ || IsRunning()) return false;
  code = exitCode_;
  return true;
}

void CModemDlThread::Run() {
  int result = 0;
  switch (operation_) {
    case kReadDevice:
      result = ReadDevice();
      break;
    case kDownload:
      result = Download();
      break;
    case kBackupNV:
      result = BackupNVToFolder();
      break;
    case kRestoreNV:
      result = RestoreNVFromFile();
      break;
    case kEnterFastboot:
      result = RunFastboot();
      break;
    // An unknown operation code ends with exit code 0.
    default:
      break;
  }
  exitCode_ = static_cast<DWORD>(result);
  // Set last, after exitCode_, which GetExitCode then reads.
  ended_ = true;
}

void CModemDlThread::CalcTotal() {
  // The engine's plan without a layout share, then this library's share of
  // the multi-image layout.
  progress_.PlanNormal(params_, nv_, foundInDiag_ != 0, chipCode_, std::string());
  // A single-image download keeps the engine's plan as it is.
  if (!IsMulti()) return;
  // The layout name is read under the MSM type's key; it is "Unknown" when there is no ini or no
  // entry, and that gets the full weight.
  const std::string layout = ini_ ? ini_->ReadString(cfg::kMulType, msmType_, "Unknown") : std::string("Unknown");
  progress_.Plan(progress_.Total() + ModemLayoutWeight(layout, msmType_));
}

// For example, "MultiImg10" on MSM7625 gives 0.06 + 2.5 + 1.52 = 4.08. "MultiImg10" on any other
// type gives 2.56. Any other layout gives 6.51.
double ModemLayoutWeight(const std::string& layoutName, const std::string& msmType) {
  if (layoutName == "MultiImg10") {
    double weight = 0.02 * 3 + 2.5;
    if (msmType == "MSM7625") weight += 0.02 + 1.5;
    return weight;
  }
  return 0.01 + 0.06 + 0.07 + 2.5 + 0.02 + 1.5 + 2.35;
}

void CModemDlThread::ReadMsmType() { CDownloadThread::ReadMsmType(); }

bool DirExists(const std::string& path) {
  std::string name = path;
  // One trailing separator is dropped, so "C:\img\" is checked as "C:\img". An empty path gives
  // false, and stat also accepts an existing file.
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  struct stat st;
  return !name.empty() && ::stat(name.c_str(), &st) == 0;
}
