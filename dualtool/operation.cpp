/*
 * Runs one operation as a fixed sequence. It tells the page that the operation has begun, then
 * flashes the modem side when a modem image folder is set. When any application-side image or
 * erase is set, it brings the phone into fastboot and hands the application record to Quarrin.
 * Finally it logs the result and tells the page that the operation has ended. A failed modem stage
 * skips the application stage. The page and both parameter records are held by reference and must
 * outlive the object.
 */
#include "dualtool/operation.h"

#include "dualtool/arm11dlg.h"
#include "dualtool/messages.h"
#include "dualtool/outputmessage.h"
#include "platform/timing.h"

namespace vantorel {

namespace {
constexpr int kFirstPolls = 1;
// With 1000 ms between polls, 60 polls give the rebooting phone about 59 seconds after the first
// try.
constexpr int kRebootPolls = 60;
constexpr DWORD kPollPauseMs = 1000;

// True as soon as one image or erase flag is set; with all ten clear, the application stage is
// skipped and counts as success.
bool AnyApplicationSide(const DownloadParamArm11& p) {
  for (int flag : {p.ChoiceBoot, p.ChoiceAmss, p.ChoiceUserData, p.ChoiceSystem, p.ChoiceRecovery, p.EraseBoot,
                   p.EraseAmss, p.EraseRecovery, p.EraseUserData, p.EraseSystem})
    if (flag) return true;
  return false;
}
}  // namespace

COperation::COperation(CArm11Dlg& page, DownloadParamArm11& arm11, DownloadParamArm9& arm9)
    : page_(page), arm11_(arm11), arm9_(arm9), arm9Download_(std::make_unique<CArm9Download>(page.WindowMailbox())) {
  arm9Download_->InitParam(arm9_);
}

COperation::~COperation() = default;

void COperation::Run() {
  BeginOperation();
  bool result = ModemStage();
  if (result) result = AppStage();
  EndOperation(result);
}

void COperation::BeginOperation() {
  page_.SendMessage(MSG_OPERATION, 0, 0);
  OutputMessage(2, "--------Operation Begin--------");
}

bool COperation::ModemStage() {
  // An empty modem image folder means there is nothing to do on this side, which counts as
  // success.
  if (arm9_.mulPath.empty()) return true;
  // A nonzero result from Download counts as success.
  if (!arm9_.portName.empty()) return arm9Download_->Download() != 0;
  OutputMessage(0, "No device.");
  return false;
}

bool COperation::AppStage() {
  if (!AnyApplicationSide(arm11_)) return true;
  bool ready = WaitDevice(kFirstPolls);
  // One immediate poll comes first. If no fastboot device answers and a diagnostic port is known,
  // the modem-side library is asked to switch the phone into fastboot.
  if (!ready && !arm9_.portName.empty()) ready = arm9Download_->EntertoFastboot() != 0;
  if (!ready) return false;
  // Up to 60 polls then wait for the rebooted device before Quarrin writes the application side.
  if (WaitDevice(kRebootPolls)) return Quarrin(&page_, arm11_, OutputMessage) != 0;
  OutputMessage(0, "No device.");
  return false;
}

bool COperation::WaitDevice(int polls) {
  for (int i = 0; i < polls; ++i) {
    // There is no pause before the first poll, so WaitDevice(1) is a single immediate check.
    if (i > 0) plat::Sleep(kPollPauseMs);
    if (Arm11HasDevice(&page_, OutputMessage)) return true;
  }
  return false;
}

void COperation::EndOperation(bool result) {
  OutputMessage(2, "--------Operation End--------");
  if (result) {
    OutputMessage(1, "The result is : SUUCESS!");
    // An empty line separates this run from the next one in the log.
    OutputMessage(1, "%s", "");
  } else {
    OutputMessage(0, "The result is : FAIL!");
    OutputMessage(0, "%s", "");
  }
  // Sent last, so the page handles the end of the operation only after all result lines are
  // logged.
  page_.SendMessage(MSG_OPERATION, 1, 0);
}

}  // namespace vantorel
