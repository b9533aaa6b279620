// The worker steps' retry rule: up to a number of tries, with a pause after
// every failed one (the last included).
#pragma once

#include "platform/timing.h"
#include "platform/wintypes.h"

template <class Attempt>
bool RetryWithPause(int tries, DWORD pauseMs, HANDLE stop, Attempt&& attempt) {
  for (int i = 0; i < tries; ++i) {
    if (attempt()) return true;
    plat::Sleep(pauseMs, stop);
  }
  return false;
}
