/*
 * Tests plat::Thread, a restartable worker that runs one callable at a time. Start refuses while a
 * run is in progress, and Wait gives WAIT_OBJECT_0 when idle or finished and WAIT_TIMEOUT
 * otherwise. Destroying the object during a run neither ends the callable nor frees what it
 * captured. Events gate each run so the tests can hold it in place.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/event.h"

namespace {

TEST(Thread, RunsWaitsAndRunsAgain) {
  plat::Thread t;
  std::atomic<int> runs{0};
  EXPECT_EQ(t.Wait(0), WAIT_OBJECT_0);  // nothing started
  ASSERT_TRUE(t.Start([&] { ++runs; }));
  EXPECT_EQ(t.Wait(5000), WAIT_OBJECT_0);
  EXPECT_FALSE(t.IsRunning());
  // The same object starts again once its previous run has been waited for.
  ASSERT_TRUE(t.Start([&] { ++runs; }));
  EXPECT_EQ(t.Wait(5000), WAIT_OBJECT_0);
  EXPECT_EQ(runs, 2);
}

TEST(Thread, StartWhileRunningStartsNothingAndWaitTimesOut) {
  plat::Thread t;
  HANDLE go = plat::CreateEvent();
  std::atomic<int> runs{0};
  ASSERT_TRUE(t.Start([&] {
    ++runs;
    plat::WaitForSingleObject(go, 10000);
  }));
  EXPECT_TRUE(t.IsRunning());
  // The second Start returns false and its callable never runs, which leaves runs at 1.
  EXPECT_FALSE(t.Start([&] { ++runs; }));
  EXPECT_EQ(t.Wait(50), WAIT_TIMEOUT);
  plat::SetEvent(go);
  EXPECT_EQ(t.Wait(5000), WAIT_OBJECT_0);
  EXPECT_EQ(runs, 1);
  plat::CloseHandle(go);
}

TEST(Thread, AnAbandonedThreadKeepsWhatItHoldsAlive) {
  struct Worker {
    std::atomic<bool> finished{false};
  };
  auto worker = std::make_shared<Worker>();
  std::weak_ptr<Worker> watch = worker;
  HANDLE go = plat::CreateEvent();
  HANDLE ended = plat::CreateEvent();
  {
    plat::Thread t;
    // The lambda captures its own shared_ptr copy, so the worker outlives the test's pointer.
    ASSERT_TRUE(t.Start([w = worker, go, ended] {
      plat::WaitForSingleObject(go, 10000);
      w->finished = true;  // would be a use after free if w were not owned
      plat::SetEvent(ended);
    }));
    EXPECT_EQ(t.Wait(20), WAIT_TIMEOUT);
    worker.reset();
  }  // the owner lets go of a running thread
  // The worker is still alive after its owner is gone and the test's pointer is reset, because the
  // running callable holds the last reference.
  EXPECT_FALSE(watch.expired());
  plat::SetEvent(go);
  // The callable still runs to its end after its Thread object is destroyed.
  EXPECT_EQ(plat::WaitForSingleObject(ended, 5000), WAIT_OBJECT_0);
  plat::CloseHandle(go);
  plat::CloseHandle(ended);
}

TEST(Thread, PriorityOnlyForARunningThread) {
  plat::Thread t;
  // Fails before Start because there is no running thread to adjust.
  EXPECT_FALSE(t.SetPriorityBelowProcess(1));
  HANDLE go = plat::CreateEvent();
  ASSERT_TRUE(t.Start([go] { plat::WaitForSingleObject(go, 10000); }));
  EXPECT_TRUE(t.SetPriorityBelowProcess(1));
  plat::SetEvent(go);
  t.Wait(5000);
  plat::CloseHandle(go);
}

}  // namespace
