/*
 * Tests the Windows-style event API: manual-reset behaviour, rejection of null, invalid and closed
 * handles, index order in a multi-object wait, cross-thread wake-up and time-outs that never end
 * early. Each test creates its events with CreateEvent, passing true to start them signalled, and
 * closes them with CloseHandle.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(Event, ManualResetStaysSignalledUntilReset) {
  HANDLE e = plat::CreateEvent();
  ASSERT_NE(e, nullptr);
  // A zero time-out only polls, and a fresh event starts unsignalled, so WAIT_TIMEOUT comes back
  // at once.
  EXPECT_EQ(plat::WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(plat::SetEvent(e));
  // Setting an event that is already set is not an error.
  EXPECT_TRUE(plat::SetEvent(e));
  EXPECT_EQ(plat::WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(plat::WaitForSingleObject(e, 0), WAIT_OBJECT_0);  // waiting does not consume
  EXPECT_TRUE(plat::ResetEvent(e));
  EXPECT_FALSE(plat::IsEventSet(e));
  EXPECT_TRUE(plat::CloseHandle(e));
  // Closing the same handle a second time fails.
  EXPECT_FALSE(plat::CloseHandle(e));
}

TEST(Event, InvalidHandlesFail) {
  EXPECT_EQ(plat::WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(plat::WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
  HANDLE e = plat::CreateEvent();
  plat::CloseHandle(e);
  EXPECT_EQ(plat::WaitForSingleObject(e, 10), WAIT_FAILED);  // closed
  EXPECT_FALSE(plat::SetEvent(e));
  HANDLE ok = plat::CreateEvent(true);
  HANDLE pair[] = {ok, INVALID_HANDLE_VALUE};
  // One bad handle in the set fails the whole wait, even though the other event is already
  // signalled.
  EXPECT_EQ(plat::WaitForMultipleObjects(2, pair, 0), WAIT_FAILED);
  plat::CloseHandle(ok);
}

TEST(Event, LowestReadyIndexWinsSoAStopListedFirstWins) {
  HANDLE stop = plat::CreateEvent(true);
  HANDLE done = plat::CreateEvent(true);
  HANDLE both[] = {stop, done};
  // With both signalled the lowest index is reported; once stop is reset only done is ready,
  // giving WAIT_OBJECT_0 + 1.
  EXPECT_EQ(plat::WaitForMultipleObjects(2, both, 1000), WAIT_OBJECT_0);
  plat::ResetEvent(stop);
  EXPECT_EQ(plat::WaitForMultipleObjects(2, both, 1000), WAIT_OBJECT_0 + 1);
  plat::CloseHandle(stop);
  plat::CloseHandle(done);
}

TEST(Event, WaitWakesWhenAnotherThreadSignals) {
  HANDLE e = plat::CreateEvent();
  auto start = Clock::now();
  std::thread t([e] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    plat::SetEvent(e);
  });
  EXPECT_EQ(plat::WaitForSingleObject(e, 5000), WAIT_OBJECT_0);
  // The 4 s bound only checks that the waiter woke on the signal, well before its 5000 ms
  // time-out.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
  t.join();
  plat::CloseHandle(e);
}

TEST(Event, TimeoutElapses) {
  HANDLE e = plat::CreateEvent();
  auto start = Clock::now();
  EXPECT_EQ(plat::WaitForSingleObject(e, 60), WAIT_TIMEOUT);
  // A time-out must never end early.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));
  plat::CloseHandle(e);
}

}  // namespace
