// COperation: one run started by Begin, on a thread of its own: the modem
// side through the modem-side library, then the phone into fastboot and the
// application side through the fastboot library. It reports to the page only
// through synchronous sends (MSG_OPERATION and the log lines).
#pragma once

#include <memory>

#include "fastboot/quarrin.h"
#include "modemlib/basilk.h"

namespace vantorel {

class CArm11Dlg;

class COperation {
 public:
  // Prepares the modem-side library's worker for the page's modem-side
  // record; runs on the user-interface thread.
  COperation(CArm11Dlg& page, DownloadParamArm11& arm11, DownloadParamArm9& arm9);
  ~COperation();
  COperation(const COperation&) = delete;
  COperation& operator=(const COperation&) = delete;

  // The whole run, on the operation thread.
  void Run();

  // The modem-side library's object; its texts stay until the next run.
  CArm9Download& Arm9() { return *arm9Download_; }

 private:
  void BeginOperation();
  bool ModemStage();
  bool AppStage();
  // Up to polls searches for a fastboot device, 1000 ms apart.
  bool WaitDevice(int polls);
  void EndOperation(bool result);

  CArm11Dlg& page_;
  DownloadParamArm11& arm11_;
  DownloadParamArm9& arm9_;
  std::unique_ptr<CArm9Download> arm9Download_;
};

}  // namespace vantorel
