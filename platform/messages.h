// Window messages between workers and windows. Message ids are handed out by
// name, one per name for the life of the process, as registered window
// messages are. A window is represented by its mailbox: a worker posts
// (id, wParam, lParam) with its own identity; the window side drains the
// mailbox on its own thread. A closed mailbox drops posts.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/wintypes.h"

namespace plat {

// The id of the named message: the same id for the same name, starting at
// 0xC000; 0 for an empty name.
UINT RegisterWindowMessage(const std::string& name);

struct Message {
  UINT id = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::uintptr_t sender = 0;  // identity of the posting object; 0 for none
};

class Mailbox {
 public:
  Mailbox() = default;
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // Queues a message; false when the mailbox is closed.
  bool Post(UINT id, WPARAM wParam, LPARAM lParam, std::uintptr_t sender = 0);
  // Called (on the posting thread) after each queued message, so that the
  // receiving side can schedule a drain on its own thread.
  void SetWakeup(std::function<void()> wakeup);

  // The oldest message, if any, without waiting.
  std::optional<Message> TryTake();
  // The oldest message, waiting up to milliseconds (real time) for one.
  std::optional<Message> Take(DWORD milliseconds);

  void Close();
  bool IsClosed() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Message> queue_;
  std::function<void()> wakeup_;
  bool closed_ = false;
};

using MailboxPtr = std::shared_ptr<Mailbox>;

}  // namespace plat
