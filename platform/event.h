// Manual-reset events, as the system's stop events and completions use them.
// An event is an eventfd: signalled while its counter is non-zero, so it can
// be polled together with a port.
#pragma once

#include "platform/handle.h"

namespace plat {

// A new manual-reset event; null when the kernel refuses one.
HANDLE CreateEvent(bool initiallySignalled = false);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
bool IsEventSet(HANDLE event);

// Waits until the event is signalled: WAIT_OBJECT_0, WAIT_TIMEOUT, or
// WAIT_FAILED for a handle that is not a live event. INFINITE waits forever.
DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds);

// Waits until any of the events is signalled and returns WAIT_OBJECT_0 + i of
// the lowest ready index, so a caller that lists its stop event first lets the
// stop win when several are ready. WAIT_FAILED when any handle is not a live
// event or count is 0.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* events, DWORD milliseconds);

// The event's descriptor for poll(); -1 when h is not a live event. The
// caller keeps the handle open for as long as it polls.
int EventPollFd(HANDLE event);

}  // namespace plat
