#include "platform/timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/event.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(VirtualClock, RecordsPausesInOrderWithoutSleeping) {
  plat::VirtualClock clock;
  plat::ScopedTiming use(clock);
  auto start = Clock::now();
  for (DWORD ms : {500u, 3000u, 5500u, 8000u, 10500u}) EXPECT_TRUE(plat::Sleep(ms));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{500, 3000, 5500, 8000, 10500}));
  EXPECT_EQ(plat::NowMs(), 27500u);
}

TEST(VirtualClock, PauseReportsASetStopEvent) {
  plat::VirtualClock clock;
  HANDLE stop = plat::CreateEvent(true);
  EXPECT_FALSE(clock.Pause(100, stop));
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{100}));
  plat::CloseHandle(stop);
}

TEST(RealClock, StopDuringALongPauseEndsItAtOnce) {
  plat::RealClock clock(1.0, 1.0, 500);
  HANDLE stop = plat::CreateEvent();
  std::thread t([stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    plat::SetEvent(stop);
  });
  auto start = Clock::now();
  EXPECT_FALSE(clock.Pause(3000, stop));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
  t.join();
  plat::CloseHandle(stop);
}

TEST(RealClock, ScalesPauses) {
  plat::RealClock clock(0.01, 1.0, 500);
  auto start = Clock::now();
  EXPECT_TRUE(clock.Pause(7000, nullptr));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

TEST(RealClock, ScalesIoTimeoutsWithAFloor) {
  struct Case {
    double scale;
    DWORD floor, nominal, expected;
  } cases[] = {
      {1.0, 500, 3000, 3000},    {0.1, 500, 3000, 500},    {0.5, 500, 3000, 1500},
      {3.0, 500, 3000, 9000},    {0.1, 500, 200, 200},     {0.1, 500, INFINITE, INFINITE},
  };
  for (const auto& c : cases) {
    plat::RealClock clock(1.0, c.scale, c.floor);
    EXPECT_EQ(clock.IoTimeout(c.nominal), c.expected) << c.scale << " " << c.nominal;
  }
}

}  // namespace
