// The real clock, with the pauses that the code asks for added up: the
// prescribed pauses of a run, scaled as the clock scales them.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "platform/timing.h"

namespace bench {

class PauseTally : public plat::TimingService {
 public:
  PauseTally(double pauseScale, double ioScale) : real_(pauseScale, ioScale, 500), scale_(pauseScale) {}

  bool Pause(DWORD milliseconds, HANDLE stop) override {
    pausedMs_ += static_cast<std::uint64_t>(std::llround(milliseconds * scale_));
    return real_.Pause(milliseconds, stop);
  }
  std::uint64_t NowMs() override { return real_.NowMs(); }
  DWORD IoTimeout(DWORD milliseconds) override { return real_.IoTimeout(milliseconds); }

  // The pauses since the last Reset, in seconds, of all threads together.
  double PausedSeconds() const { return static_cast<double>(pausedMs_) / 1000.0; }
  void Reset() { pausedMs_ = 0; }

 private:
  plat::RealClock real_;
  double scale_;
  std::atomic<std::uint64_t> pausedMs_{0};
};

}  // namespace bench
