/*
 * CArm9Download owns one CModemDlThread worker, which InitParam builds. Each operation goes
 * through RunOperation: it starts the worker, waits for it without limit and turns its exit code
 * into 1 or 0. Guarded wraps the public calls so that any exception becomes a failure value
 * instead of leaving the library. Stop ends the worker's thread and drops the worker.
 */
#include "modemlib/arm9download.h"

#include "engine/common/downloadparam.h"
#include "modemlib/modemthread.h"

namespace {

constexpr DWORD kStopWaitMs = 1000;

// Nothing thrown inside may reach the importing program.
template <class Result, class Body>
Result Guarded(Result failure, Body&& body) {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace

CArm9Download::CArm9Download(plat::MailboxPtr owner) : owner_(std::move(owner)) {}

CArm9Download::~CArm9Download() { Stop(); }

void CArm9Download::InitParam(const DownloadParamArm9& param) {
  // The old worker is stopped and dropped before a new one replaces it.
  Stop();
  try {
    // The download type given here is fixed to "MULTI", whatever param.dlType holds.
    worker_ = std::make_shared<CModemDlThread>(param.portName, "MULTI", 0, owner_);
    NvParam nv;
    nv.backupESN = param.backupESN;
    nv.spare = param.spareNv;
    nv.backupRF = param.backupRF;
    nv.backupORVONV = param.backupORVONV;
    nv.SPC = param.SPC;
    worker_->SetNVOptions(nv);
    worker_->SetParams(param);
  } catch (...) {
    // If any step throws, the worker is dropped, so every operation returns 0 until a later
    // InitParam succeeds.
    worker_.reset();
  }
}

BOOL CArm9Download::RunOperation(int code, const char* path) {
  return Guarded<BOOL>(0, [&]() -> BOOL {
    if (!worker_) return 0;
    // If the worker is already running, StartOperation returns true, and this call then waits for
    // that operation's result.
    if (!worker_->StartOperation(code, path ? path : "")) return 0;
    if (worker_->Wait(INFINITE) != WAIT_OBJECT_0) return 0;
    DWORD exitCode = 0;
    // An exit code of 1 gives 1. An exit code of 0, or GetExitCode returning false, gives 0.
    return worker_->GetExitCode(exitCode) && exitCode != 0 ? 1 : 0;
  });
}

BOOL CArm9Download::ReadDevice() { return RunOperation(CModemDlThread::kReadDevice, nullptr); }
BOOL CArm9Download::Download() { return RunOperation(CModemDlThread::kDownload, nullptr); }
BOOL CArm9Download::BackupNV(const char* folder) { return RunOperation(CModemDlThread::kBackupNV, folder); }
BOOL CArm9Download::RestoreNV(const char* backupFile) { return RunOperation(CModemDlThread::kRestoreNV, backupFile); }
BOOL CArm9Download::EntertoFastboot() { return RunOperation(CModemDlThread::kEnterFastboot, nullptr); }

void CArm9Download::Stop() {
  if (!worker_) return;
  worker_->Stop();
  // A thread that has not ended by then is let go: it holds its own share of
  // the worker and ends by itself, the stop event being set.
  worker_->Wait(kStopWaitMs);
  worker_.reset();
}

DWORD CArm9Download::WaitAndGetResult(DWORD timeoutMs) {
  return Guarded<DWORD>(0, [&]() -> DWORD {
    // A time-out, a missing worker and a failed operation all give 0.
    if (!worker_ || worker_->Wait(timeoutMs) != WAIT_OBJECT_0) return 0;
    DWORD exitCode = 0;
    return worker_->GetExitCode(exitCode) ? exitCode : 0;
  });
}

std::string CArm9Download::GetDownloadMessage() {
  return Guarded(std::string(), [&] { return worker_ ? worker_->GetStatusText() : std::string(); });
}

std::string CArm9Download::GetVersion() {
  return Guarded(std::string(), [&] { return worker_ ? worker_->GetSWVersion() : std::string(); });
}

std::string CArm9Download::GetProduct() {
  return Guarded(std::string(), [&] { return worker_ ? worker_->GetProductName() : std::string(); });
}

std::string CArm9Download::GetESNMEID() {
  return Guarded(std::string(), [&] { return worker_ ? worker_->GetESNMEID() : std::string(); });
}
