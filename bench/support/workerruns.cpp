/*
 * Builds one CNormalDlThread per COM port, each with its own mailbox. The mailbox's wakeup drains
 * the messages and marks that port's success. Run starts all the workers first and only then waits
 * on each in turn.
 */
#include "bench/support/workerruns.h"

#include "engine/common/workermessages.h"

namespace bench {

WorkerRuns::WorkerRuns(int count, int lineBaud, const std::string& mainImage, std::function<void()> onFound)
    : onFound_(std::move(onFound)) {
  DownloadParam params;
  // The division is integral: a 921600 line rate gives the page 230400.
  params.baud = lineBaud / 4;
  params.appPath = mainImage;
  for (int com = 1; com <= count; ++com) {
    Port& port = ports_.emplace_back();
    port.mailbox = std::make_shared<plat::Mailbox>();
    // The lambda holds a reference to the deque element, which stays valid because emplace_back at
    // a deque's end never moves existing elements.
    port.mailbox->SetWakeup([this, &port] {
      while (auto message = port.mailbox->TryTake()) {
        if (message->id == WM_DETECTTHREAD_FOUNDPHONE && onFound_) onFound_();
        if (message->id == WM_DOWNLOADTHREAD_SUCCESS) port.success = true;
      }
    });
    port.worker = std::make_shared<CNormalDlThread>("COM" + std::to_string(com), "UART", port.mailbox);
    port.worker->SetNVOptions(NvParam());
    port.worker->SetParams(params);
  }
}

bool WorkerRuns::Run() {
  for (Port& port : ports_) {
    if (!port.worker->Start()) return false;
    port.worker->SetPriority(THREAD_PRIORITY_BELOW_NORMAL);
  }
  bool succeeded = true;
  for (Port& port : ports_) {
    port.worker->Wait(INFINITE);
    succeeded = succeeded && port.success;
  }
  return succeeded;
}

}  // namespace bench
