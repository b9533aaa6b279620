// Waiting on descriptors until a deadline. The wait runs for the exact time
// that is left (not for whole milliseconds cut down), so a time-out never
// ends before its deadline.
#pragma once

#include <poll.h>

#include <chrono>
#include <optional>

#include "platform/wintypes.h"

namespace plat {

using WaitClock = std::chrono::steady_clock;
// No deadline: the wait goes on until a descriptor is ready.
using Deadline = std::optional<WaitClock::time_point>;

// The deadline of a wait of the given milliseconds that starts now; none for
// INFINITE.
Deadline DeadlineAfter(DWORD milliseconds);
bool Passed(const Deadline& deadline);

// poll() until a descriptor is ready or the deadline has passed; interrupted
// waits go on. The count of ready descriptors, 0 only once the deadline has
// passed, -1 on failure.
int PollUntil(pollfd* fds, nfds_t count, const Deadline& deadline);

}  // namespace plat
