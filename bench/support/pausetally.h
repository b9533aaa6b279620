// The real clock, with the pauses that the code asks for added up: the
// prescribed pauses of a run, scaled as the clock scales them, and the time
// the pauses really took.
#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "platform/timing.h"

namespace bench {

class PauseTally : public plat::TimingService {
 public:
  PauseTally(double pauseScale, double ioScale) : real_(pauseScale, ioScale, 500), scale_(pauseScale) {}

  bool Pause(DWORD milliseconds, HANDLE stop) override {
    prescribedUs_ += static_cast<std::uint64_t>(std::llround(milliseconds * scale_ * 1000));
    const auto start = std::chrono::steady_clock::now();
    const bool result = real_.Pause(milliseconds, stop);
    takenUs_ += static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    return result;
  }
  std::uint64_t NowMs() override { return real_.NowMs(); }
  DWORD IoTimeout(DWORD milliseconds) override { return real_.IoTimeout(milliseconds); }

  // Since the last Reset, in seconds, of all threads together.
  double PrescribedSeconds() const { return static_cast<double>(prescribedUs_) / 1e6; }
  double TakenSeconds() const { return static_cast<double>(takenUs_) / 1e6; }
  void Reset() { prescribedUs_ = takenUs_ = 0; }

 private:
  plat::RealClock real_;
  double scale_;
  std::atomic<std::uint64_t> prescribedUs_{0};
  std::atomic<std::uint64_t> takenUs_{0};
};

}  // namespace bench
