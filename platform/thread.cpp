/*
 * Runs one body at a time on a std::thread and tracks it through a State shared by this object and
 * the running lambda. The mutex guards running and tid, and the condition variable announces both
 * the thread id becoming known and the end of the body. Start joins an ended thread before reusing
 * the slot, and Wait joins once the end is seen. Abandon detaches a running thread and gives the
 * object a fresh State, while the lambda's own shared pointer keeps the old State alive until the
 * body finishes. A thread's priority is set through the kernel thread id that the thread publishes
 * itself.
 */
#include "platform/thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace plat {

struct Thread::State {
  std::mutex mutex;
  std::condition_variable ended;
  bool running = false;
  pid_t tid = 0;
  std::thread thread;
};

Thread::Thread() : state_(std::make_shared<State>()) {}

Thread::~Thread() { Abandon(); }

bool Thread::Start(std::function<void()> body) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  if (state_->running) return false;
  if (state_->thread.joinable()) state_->thread.join();
  state_->running = true;
  auto state = state_;
  try {
    // The lambda holds its own copy of the shared State, so a detached thread still has a live
    // mutex and flag to update when it ends.
    state_->thread = std::thread([state, body = std::move(body)]() mutable {
      {
        std::lock_guard<std::mutex> l(state->mutex);
        state->tid = static_cast<pid_t>(::syscall(SYS_gettid));
      }
      // Wakes SetPriorityBelowProcess, which may be waiting for the id.
      state->ended.notify_all();
      body();
      body = nullptr;  // release what the body holds before announcing the end
      std::lock_guard<std::mutex> l(state->mutex);
      state->running = false;
      state->tid = 0;
      state->ended.notify_all();
    });
  } catch (const std::system_error&) {
    // Resets running so that a later Start is not refused because of a thread that never existed.
    state_->running = false;
    return false;
  }
  return true;
}

bool Thread::IsRunning() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->running;
}

DWORD Thread::Wait(DWORD milliseconds) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  auto done = [&] { return !state_->running; };
  if (milliseconds == INFINITE) {
    state_->ended.wait(lock, done);
  } else if (!state_->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), done)) {
    return WAIT_TIMEOUT;
  }
  // The handle may already have been joined by another Wait or by Abandon. It is moved out and
  // joined with the mutex released, so IsRunning and other callers are not held up during the
  // join.
  if (state_->thread.joinable()) {
    std::thread t = std::move(state_->thread);
    lock.unlock();
    t.join();
  }
  return WAIT_OBJECT_0;
}

void Thread::Abandon() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  if (!state_->thread.joinable()) return;
  if (state_->running) {
    state_->thread.detach();
    // The detached thread keeps the old state; this object starts afresh.
    lock.unlock();
    state_ = std::make_shared<State>();
  } else {
    std::thread t = std::move(state_->thread);
    lock.unlock();
    t.join();
  }
}

bool Thread::SetPriorityBelowProcess(int steps) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  // A thread just started may not have told its id yet.
  state_->ended.wait_for(lock, std::chrono::seconds(2), [&] { return !state_->running || state_->tid != 0; });
  if (!state_->running || state_->tid == 0 || steps < 0) return false;
  errno = 0;
  // getpriority can return -1 as a real value, so errno is cleared first to tell a failure apart
  // from that value. With a process nice of 0 and steps 1, the thread gets nice 1.
  int base = ::getpriority(PRIO_PROCESS, 0);
  if (base == -1 && errno != 0) return false;
  // On Linux, setpriority with a thread id changes that one thread only.
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(state_->tid), base + steps) == 0;
}

}  // namespace plat
