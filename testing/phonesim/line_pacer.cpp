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
  // The line keeps its own time in nanoseconds. An idle line starts now,
  // give or take what the last pause left over.
  const std::int64_t now = static_cast<std::int64_t>(clock_.NowMs() * kNsPerMs);
  const std::int64_t start = std::max(direction.busyUntilNs, now + direction.leftOverNs);
  direction.busyUntilNs = start + static_cast<std::int64_t>(bytes * kBitsPerByte * kNsPerSecond / baud_);
  // The clock pauses in whole milliseconds, to the nearest one. What a
  // planned pause falls short of the line's time or goes beyond it is
  // carried into the next bytes, so the rounding makes the line neither
  // early nor late over a run. A pause that ends later than planned is not
  // made up: the line is that much late.
  const std::int64_t ahead = direction.busyUntilNs - now;
  const std::int64_t pause = ahead > 0 ? (ahead + static_cast<std::int64_t>(kNsPerMs / 2)) / kNsPerMs : 0;
  direction.leftOverNs = ahead - pause * static_cast<std::int64_t>(kNsPerMs);
  if (pause > 0) clock_.Pause(static_cast<DWORD>(pause), stop_);
}

}  // namespace phonesim
