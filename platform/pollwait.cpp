/*
 * Turns a millisecond timeout into an absolute steady-clock deadline and waits on it with ppoll.
 * The time left is worked out again on each pass, so retries after signals or early wake-ups do
 * not stretch the total wait.
 */
#include "platform/pollwait.h"

#include <cerrno>
#include <ctime>

namespace plat {

Deadline DeadlineAfter(DWORD milliseconds) {
  if (milliseconds == INFINITE) return std::nullopt;
  return WaitClock::now() + std::chrono::milliseconds(milliseconds);
}

bool Passed(const Deadline& deadline) { return deadline && WaitClock::now() >= *deadline; }

int PollUntil(pollfd* fds, nfds_t count, const Deadline& deadline) {
  for (;;) {
    timespec left{};
    if (deadline) {
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - WaitClock::now()).count();
      // A deadline already passed leaves left at zero, so ppoll only checks readiness.
      if (ns > 0) left = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    }
    int n = ::ppoll(fds, count, deadline ? &left : nullptr, nullptr);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && !Passed(deadline)) continue;  // woke before its time
    return n;
  }
}

}  // namespace plat
