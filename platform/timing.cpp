/*
 * Provides the real and the virtual clock behind Timing(), and the global switch between them. The
 * real clock reads its three settings from the environment when the static in Timing is first
 * built, and turns each pause and I/O time-out into scaled, rounded-up milliseconds. The virtual
 * clock only records pauses and advances its own time. SetTiming stores a pointer that Timing
 * reads atomically on every call.
 */
#include "platform/timing.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/event.h"

namespace plat {
namespace {

double EnvDouble(const char* name, double fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  double d = std::strtod(v, &end);
  // An unset, empty, non-numeric, negative, infinite or NaN value falls back to the default. Text
  // after a number is ignored, so "0.5x" reads as 0.5.
  return (end != v && d >= 0 && std::isfinite(d)) ? d : fallback;
}

std::atomic<TimingService*> g_override{nullptr};

// A scaled time rounded up to whole milliseconds, so that it never comes out
// shorter than the scale makes it (a 0.4 ms pause lasts 1 ms, not none); a
// finite time stays finite.
DWORD ScaleUp(DWORD milliseconds, double scale) {
  if (milliseconds == INFINITE) return INFINITE;
  double scaled = std::ceil(milliseconds * scale);
  // The cap keeps a huge finite time from turning into a wait without end: 5000000 ms at scale
  // 1000 becomes 0xFFFFFFFE, not INFINITE.
  return scaled >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(scaled);
}

}  // namespace

RealClock::RealClock()
    : RealClock(EnvDouble("PARVO_PAUSE_SCALE", 1.0), EnvDouble("PARVO_IO_SCALE", 1.0),
                static_cast<DWORD>(EnvDouble("PARVO_IO_FLOOR_MS", 500))) {}

RealClock::RealClock(double pauseScale, double ioScale, DWORD ioFloorMs)
    : pauseScale_(pauseScale), ioScale_(ioScale), ioFloorMs_(ioFloorMs) {}

bool RealClock::Pause(DWORD milliseconds, HANDLE stop) {
  DWORD scaled = ScaleUp(milliseconds, pauseScale_);
  if (!IsNullHandle(stop)) {
    // A stop event that is not a live event counts as never set.
    DWORD r = WaitForSingleObject(stop, scaled);
    // A set stop event ends the pause at once with false. Any other result, such as a failed wait,
    // falls through to a plain sleep of the same length.
    if (r == WAIT_OBJECT_0) return false;
    if (r == WAIT_TIMEOUT) return true;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(scaled));
  return true;
}

std::uint64_t RealClock::NowMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

DWORD RealClock::IoTimeout(DWORD milliseconds) {
  // At scale 1, times pass unchanged and the floor does not apply.
  if (milliseconds == INFINITE || ioScale_ == 1.0) return milliseconds;
  DWORD scaled = ScaleUp(milliseconds, ioScale_);
  // The floor never lifts a time above its own nominal length. With scale 0.01 and floor 500, 7000
  // ms scales to 70 and is raised to 500, while 300 ms scales to 3 and is raised only to 300.
  DWORD floor = milliseconds < ioFloorMs_ ? milliseconds : ioFloorMs_;
  return scaled < floor ? floor : scaled;
}

bool VirtualClock::Pause(DWORD milliseconds, HANDLE stop) {
  std::lock_guard<std::mutex> lock(mutex_);
  pauses_.push_back(milliseconds);
  now_ += milliseconds;
  // The pause is recorded and the time advanced even when the stop event is set.
  return IsNullHandle(stop) || !IsEventSet(stop);
}

std::uint64_t VirtualClock::NowMs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

std::vector<DWORD> VirtualClock::Pauses() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pauses_;
}

void VirtualClock::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the record is cleared; the virtual time keeps its value.
  pauses_.clear();
}

TimingService& Timing() {
  // Built on the first call, so the environment is read then and only once.
  static RealClock real;
  TimingService* s = g_override.load();
  return s ? *s : real;
}

void SetTiming(TimingService* service) { g_override.store(service); }

}  // namespace plat
