// Normal download workers as a download page runs them: one per COM port,
// each on its own thread at the pages' priority, each downloading the main
// image into a phone that waits in boot ROM. Their messages are taken as they
// are posted.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/worker/normaldlthread.h"
#include "platform/messages.h"

namespace bench {

class WorkerRuns {
 public:
  // Workers for COM1 to COMn; the page's rate is a quarter of the line rate,
  // since the workers run their line at four times it. onFound, when given,
  // is called on a worker's thread as it posts FOUNDPHONE.
  WorkerRuns(int count, int lineBaud, const std::string& mainImage, std::function<void()> onFound = nullptr);
  // Starts every worker and waits until all have ended. True when each
  // posted SUCCESS.
  bool Run();

 private:
  struct Port {
    plat::MailboxPtr mailbox;
    std::shared_ptr<CNormalDlThread> worker;
    std::atomic<bool> success{false};
  };
  std::deque<Port> ports_;
  std::function<void()> onFound_;
};

}  // namespace bench
