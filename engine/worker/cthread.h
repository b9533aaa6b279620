// CThread runs one object's Run on a thread of its own; CLock guards what a
// worker shares with the user-interface thread.
//
// No thread is ever killed. A worker is owned through std::shared_ptr, and
// its running thread holds a share of it until Run returns, so an owner that
// stops waiting for it and lets it go cannot pull the object from under it.
#pragma once

#include <memory>
#include <mutex>

#include "platform/thread.h"
#include "platform/wintypes.h"

// Thread priorities as the pages and the wizard ask for them.
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;

class CThread : public std::enable_shared_from_this<CThread> {
 public:
  CThread();
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts Run on a new thread; true without starting anything while a
  // thread still runs. False when the object is not owned by a
  // std::shared_ptr or no thread can be created. BeforeStart runs first, on
  // the caller's thread, whenever a new thread is to start.
  bool Start();
  bool IsRunning() const;
  // WAIT_OBJECT_0 when the thread has ended (or none was started),
  // WAIT_TIMEOUT when it still runs after the time given.
  DWORD Wait(DWORD milliseconds);
  // THREAD_PRIORITY_BELOW_NORMAL or THREAD_PRIORITY_NORMAL (higher
  // priorities run as normal); false when no thread runs.
  bool SetPriority(int priority);

 protected:
  virtual void Run() = 0;
  // Prepares a run before its thread exists (nothing by default).
  virtual void BeforeStart() {}

 private:
  plat::Thread thread_;
};

// A lock with the names the engine uses; also usable with std::lock_guard.
class CLock {
 public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  std::mutex mutex_;
};
