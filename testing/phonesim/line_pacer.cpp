#include "testing/phonesim/line_pacer.h"

#include <algorithm>

namespace phonesim {
namespace {

constexpr std::uint64_t kBitsPerByte = 10;
constexpr std::uint64_t kNsPerMs = 1000000;
constexpr std::uint64_t kNsPerSecond = 1000 * kNsPerMs;

}  // namespace

LinePacer::LinePacer(int baud, plat::TimingService& clock, HANDLE stop)
    : baud_(baud > 0 ? static_cast<std::uint64_t>(baud) : 0), clock_(clock), stop_(stop) {}

void LinePacer::Carry(Direction& direction, std::size_t bytes) {
  direction.bytes += bytes;
  if (baud_ == 0 || bytes == 0) return;
  // The line keeps its own time in nanoseconds; an idle line starts now.
  const std::uint64_t now = clock_.NowMs() * kNsPerMs;
  direction.busyUntilNs = std::max(direction.busyUntilNs, now) + bytes * kBitsPerByte * kNsPerSecond / baud_;
  // The clock pauses in whole milliseconds: to the nearest one, so the line
  // runs neither early nor late on the whole, and what is left of a
  // millisecond waits in the line's time for the next bytes.
  const auto pause = static_cast<DWORD>((direction.busyUntilNs - now + kNsPerMs / 2) / kNsPerMs);
  if (pause > 0) clock_.Pause(pause, stop_);
}

}  // namespace phonesim
