// The timing service: every pause and every I/O time-out of the system goes
// through here, so that tests can record pauses instead of sleeping and
// end-to-end runs can scale them down.
//
// Environment settings read once by the real clock:
//   PARVO_PAUSE_SCALE    factor for pauses (default 1; 0.01 makes 7000 ms 70 ms)
//   PARVO_IO_SCALE       factor for I/O time-outs (default 1)
//   PARVO_IO_FLOOR_MS    smallest scaled I/O time-out (default 500)
// Scaled times are rounded up to whole milliseconds. Every pause and every
// time-out lasts at least its time; none ends early.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/wintypes.h"

namespace plat {

class TimingService {
 public:
  virtual ~TimingService() = default;
  // Pauses for at least the given time; returns false at once (or as soon as it is
  // signalled) when the stop event is set. A null stop event is never set.
  virtual bool Pause(DWORD milliseconds, HANDLE stop) = 0;
  // Milliseconds on a monotonic clock.
  virtual std::uint64_t NowMs() = 0;
  // The time-out an I/O wait of the given nominal length really waits.
  virtual DWORD IoTimeout(DWORD milliseconds) = 0;
};

// Real time, scaled by the environment settings above.
class RealClock : public TimingService {
 public:
  RealClock();
  RealClock(double pauseScale, double ioScale, DWORD ioFloorMs);
  bool Pause(DWORD milliseconds, HANDLE stop) override;
  std::uint64_t NowMs() override;
  DWORD IoTimeout(DWORD milliseconds) override;

 private:
  double pauseScale_;
  double ioScale_;
  DWORD ioFloorMs_;
};

// A clock for unit tests: pauses return at once and are recorded in order;
// time moves only by the pauses. A pause whose stop event is set is recorded
// and returns false. I/O time-outs are not scaled.
class VirtualClock : public TimingService {
 public:
  bool Pause(DWORD milliseconds, HANDLE stop) override;
  std::uint64_t NowMs() override;
  DWORD IoTimeout(DWORD milliseconds) override { return milliseconds; }

  std::vector<DWORD> Pauses() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<DWORD> pauses_;
  std::uint64_t now_ = 0;
};

// The service in force: the real clock unless a test installed another.
TimingService& Timing();
// Installs a service (null restores the real clock). The caller keeps the
// object alive while it is installed.
void SetTiming(TimingService* service);

// RAII installation for tests.
class ScopedTiming {
 public:
  explicit ScopedTiming(TimingService& service) { SetTiming(&service); }
  ~ScopedTiming() { SetTiming(nullptr); }
  ScopedTiming(const ScopedTiming&) = delete;
  ScopedTiming& operator=(const ScopedTiming&) = delete;
};

// Shorthands for the service in force.
inline bool Sleep(DWORD milliseconds, HANDLE stop = nullptr) { return Timing().Pause(milliseconds, stop); }
inline DWORD IoTimeout(DWORD milliseconds) { return Timing().IoTimeout(milliseconds); }
inline std::uint64_t NowMs() { return Timing().NowMs(); }

}  // namespace plat
