/*
 * Checks CThread's start, wait, priority and ownership rules. GatedThread counts its runs and
 * blocks on an event for up to five seconds, so each test decides when the thread ends.
 */
#include "engine/worker/cthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>

#include "platform/event.h"

namespace {

// Runs until its release event is set.
class GatedThread : public CThread {
 public:
  GatedThread() : release_(plat::CreateEvent()) {}
  ~GatedThread() override {
    // The flag is static so the test can still read it after the object has been destroyed.
    destroyed_ = true;
    plat::CloseHandle(release_);
  }
  void Release() { plat::SetEvent(release_); }
  std::atomic<int> runs{0};
  static inline std::atomic<bool> destroyed_{false};

 protected:
  void Run() override {
    ++runs;
    // The 5000 ms limit ends the thread even if a test never releases it.
    plat::WaitForSingleObject(release_, 5000);
  }

 private:
  HANDLE release_;
};

TEST(CThread, StartWhileRunningStartsNothingAndWaitJoins) {
  auto t = std::make_shared<GatedThread>();
  EXPECT_FALSE(t->IsRunning());
  // A worker that never started reports WAIT_OBJECT_0 at once.
  EXPECT_EQ(t->Wait(0), WAIT_OBJECT_0);  // nothing started
  ASSERT_TRUE(t->Start());
  EXPECT_TRUE(t->IsRunning());
  EXPECT_TRUE(t->Start());  // still running: true, no second run
  // The 20 ms time-out shows the thread is still blocked on its event.
  EXPECT_EQ(t->Wait(20), WAIT_TIMEOUT);
  EXPECT_TRUE(t->SetPriority(THREAD_PRIORITY_BELOW_NORMAL));
  t->Release();
  EXPECT_EQ(t->Wait(5000), WAIT_OBJECT_0);
  EXPECT_FALSE(t->IsRunning());
  EXPECT_EQ(t->runs, 1);
  EXPECT_FALSE(t->SetPriority(THREAD_PRIORITY_NORMAL));  // no thread runs
  // A worker runs again after its thread ended.
  ASSERT_TRUE(t->Start());
  t->Release();
  EXPECT_EQ(t->Wait(5000), WAIT_OBJECT_0);
  EXPECT_EQ(t->runs, 2);
}

TEST(CThread, OnlyASharedOwnedWorkerStarts) {
  GatedThread local;
  // The worker lives on the stack rather than under a shared_ptr, and Start refuses it.
  EXPECT_FALSE(local.Start());
  EXPECT_FALSE(local.IsRunning());
}

TEST(CThread, TheRunningThreadKeepsItsWorkerAfterTheOwnerLetsGo) {
  // An earlier test's worker already set the flag when it was destroyed.
  GatedThread::destroyed_ = false;
  auto t = std::make_shared<GatedThread>();
  std::weak_ptr<GatedThread> watch = t;
  ASSERT_TRUE(t->Start());
  GatedThread* raw = t.get();
  t.reset();  // the page gave up waiting
  EXPECT_FALSE(watch.expired());
  EXPECT_FALSE(GatedThread::destroyed_);
  raw->Release();
  // Polls for up to 500 × 10 ms = 5 s for the thread to drop its reference.
  for (int i = 0; i < 500 && !watch.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(GatedThread::destroyed_);
}

}  // namespace
