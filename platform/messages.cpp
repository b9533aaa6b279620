/*
 * Hands out registered message ids from a name map. Implements the mailbox as a mutex-guarded
 * queue, with a condition variable for takers that wait and an optional wakeup callback for the
 * receiving side.
 */
#include "platform/messages.h"

#include <chrono>
#include <map>

namespace plat {

UINT RegisterWindowMessage(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, UINT> ids;
  if (name.empty()) return 0;
  std::lock_guard<std::mutex> lock(mutex);
  // The proposed id is computed before the insert, so the first name gets 0xC000 and the second
  // 0xC001. A name already present keeps its id, because emplace then inserts nothing.
  auto [it, added] = ids.emplace(name, 0xC000u + static_cast<UINT>(ids.size()));
  return it->second;
}

bool Mailbox::Post(UINT id, WPARAM wParam, LPARAM lParam, std::uintptr_t sender) {
  std::function<void()> wakeup;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    queue_.push_back({id, wParam, lParam, sender});
    // The callback is copied under the lock and run after it is released, so a wakeup that posts
    // or takes cannot deadlock on the same mutex.
    wakeup = wakeup_;
  }
  posted_.notify_all();
  if (wakeup) wakeup();
  return true;
}

void Mailbox::SetWakeup(std::function<void()> wakeup) {
  std::lock_guard<std::mutex> lock(mutex_);
  wakeup_ = std::move(wakeup);
}

std::optional<Message> Mailbox::TryTake() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  Message m = queue_.front();
  queue_.pop_front();
  return m;
}

std::optional<Message> Mailbox::Take(DWORD milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate absorbs spurious wakeups; wait_for returns false only when time runs out with
  // the queue still empty.
  if (!posted_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return !queue_.empty(); }))
    return std::nullopt;
  Message m = queue_.front();
  queue_.pop_front();
  return m;
}

void Mailbox::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  // Closing drops any queued messages, and the closed flag makes later posts fail.
  queue_.clear();
  wakeup_ = nullptr;
}

bool Mailbox::IsClosed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

}  // namespace plat
