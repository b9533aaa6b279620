/*
 * Tests the two clocks behind plat::Sleep, NowMs and the I/O time-outs. VirtualClock records
 * pauses and advances its own time without sleeping, while RealClock sleeps for real, with a pause
 * scale, an I/O scale and a floor for I/O time-outs. ScopedTiming installs a clock for its scope
 * so the free functions use it. Pause returns true when it ran its full length and false when the
 * stop event was set.
 */
#include "platform/timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/event.h"
#include "platform/thread.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(VirtualClock, RecordsPausesInOrderWithoutSleeping) {
  plat::VirtualClock clock;
  // plat::Sleep and NowMs go through this clock until use is destroyed.
  plat::ScopedTiming use(clock);
  auto start = Clock::now();
  for (DWORD ms : {500u, 3000u, 5500u, 8000u, 10500u}) EXPECT_TRUE(plat::Sleep(ms));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{500, 3000, 5500, 8000, 10500}));
  // Virtual time is the sum of the pauses: 500 + 3000 + 5500 + 8000 + 10500 = 27500 ms.
  EXPECT_EQ(plat::NowMs(), 27500u);
}

TEST(VirtualClock, PauseReportsASetStopEvent) {
  plat::VirtualClock clock;
  HANDLE stop = plat::CreateEvent(true);
  // A stop that is already set makes Pause return false, yet the pause is still recorded.
  EXPECT_FALSE(clock.Pause(100, stop));
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{100}));
  plat::CloseHandle(stop);
}

TEST(RealClock, StopDuringALongPauseEndsItAtOnce) {
  // The arguments are the pause scale, the I/O scale and the I/O floor in ms, as the scaling tests
  // below use them.
  plat::RealClock clock(1.0, 1.0, 500);
  HANDLE stop = plat::CreateEvent();
  std::thread t([stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    plat::SetEvent(stop);
  });
  auto start = Clock::now();
  // Pause returns false once the stop arrives about 30 ms in, well inside the 1500 ms bound.
  EXPECT_FALSE(clock.Pause(3000, stop));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
  t.join();
  plat::CloseHandle(stop);
}

// On the real clock, each wait lasts at least its time, also when that time is
// a millisecond or less (a bound only: how much longer is the machine's business).
TEST(RealClock, WaitsLastAtLeastTheirTime) {
  plat::RealClock clock(1.0, 1.0, 500);
  // A pause scale of 0.01 turns 40 ms into 0.4 ms, so waits shorter than a millisecond are checked
  // too.
  plat::RealClock scaled(0.01, 1.0, 500);
  HANDLE never = plat::CreateEvent();
  HANDLE release = plat::CreateEvent();
  plat::Thread running;
  // The thread blocks until release, so Wait has a running thread to time out on.
  ASSERT_TRUE(running.Start([release] { plat::WaitForSingleObject(release, INFINITE); }));
  struct Case {
    const char* what;
    double leastMs;
    std::function<void()> wait;
  } cases[] = {
      {"pause of 5 ms", 5, [&] { EXPECT_TRUE(clock.Pause(5, never)); }},
      {"pause of 1 ms", 1, [&] { EXPECT_TRUE(clock.Pause(1, never)); }},
      {"pause of 40 ms scaled to 0.4 ms", 0.4, [&] { EXPECT_TRUE(scaled.Pause(40, never)); }},
      {"pause of 40 ms scaled, no stop event", 0.4, [&] { EXPECT_TRUE(scaled.Pause(40, nullptr)); }},
      {"event wait of 5 ms", 5, [&] { EXPECT_EQ(plat::WaitForSingleObject(never, 5), WAIT_TIMEOUT); }},
      {"event wait of 1 ms", 1, [&] { EXPECT_EQ(plat::WaitForSingleObject(never, 1), WAIT_TIMEOUT); }},
      {"thread join of 5 ms", 5, [&] { EXPECT_EQ(running.Wait(5), WAIT_TIMEOUT); }},
      {"thread join of 1 ms", 1, [&] { EXPECT_EQ(running.Wait(1), WAIT_TIMEOUT); }},
  };
  for (const Case& c : cases) {
    auto start = Clock::now();
    c.wait();
    // The time is measured in fractional milliseconds so the 0.4 ms cases are not rounded away.
    double tookMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_GE(tookMs, c.leastMs) << c.what;
  }
  plat::SetEvent(release);
  EXPECT_EQ(running.Wait(INFINITE), WAIT_OBJECT_0);
  plat::CloseHandle(release);
  plat::CloseHandle(never);
}

TEST(RealClock, ScalesPauses) {
  plat::RealClock clock(0.01, 1.0, 500);
  auto start = Clock::now();
  // At scale 0.01, 7000 ms becomes about 70 ms of real sleep, far under the 1000 ms bound.
  EXPECT_TRUE(clock.Pause(7000, nullptr));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

TEST(RealClock, ScalesIoTimeoutsWithAFloor) {
  // A scaled time-out is raised toward the floor but never past the nominal value: 0.1 × 3000 =
  // 300 becomes 500, while 0.1 × 200 = 20 becomes 200, the nominal value. 0.3 rounds up to 1, and
  // 200 × 3000000000 does not fit a DWORD, so it becomes INFINITE - 1.
  struct Case {
    double scale;
    DWORD floor, nominal, expected;
  } cases[] = {
      {1.0, 500, 3000, 3000},    {0.1, 500, 3000, 500},    {0.5, 500, 3000, 1500},
      {3.0, 500, 3000, 9000},    {0.1, 500, 200, 200},     {0.1, 500, INFINITE, INFINITE},
      {0.1, 0, 3, 1},  // rounded up, never to nothing
      {200.0, 1000, 3000000000u, INFINITE - 1},  // too long to hold: the longest finite one
  };
  for (const auto& c : cases) {
    // The pause scale stays 1.0; only the I/O scale and the floor vary.
    plat::RealClock clock(1.0, c.scale, c.floor);
    EXPECT_EQ(clock.IoTimeout(c.nominal), c.expected) << c.scale << " " << c.nominal;
  }
}

}  // namespace
