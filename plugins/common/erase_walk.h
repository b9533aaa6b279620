// Erasing a flash range block by block: before each chunk of
// min(erase block, remaining) bytes the progress event goes out with
// (erased so far, total, erase block); the chunk is erased in up to `tries`
// tries with the plan's pauses; when they all fail the failure event goes out
// with (erased so far, total, 0) and the walk fails.
#pragma once

#include <functional>

#include "platform/wintypes.h"
#include "plugins/common/step_context.h"

namespace plugins {

struct EraseWalk {
  DWORD start = 0;
  DWORD total = 0;       // bytes to erase; 0 succeeds at once without an event
  DWORD block = 0;       // erase block size
  int progressCode = 0;
  int failureCode = 0;
  int tries = 5;
  PausePlan pause = PausePlan::Fixed(50);
  // Erases one chunk: the command of the step (erase or file system rebuild).
  std::function<DL_RET_E_TYPE(DWORD address, DWORD length)> erase;
  // When set, called before each chunk with the address it would erase;
  // returns the address to erase instead (to step over an area).
  std::function<DWORD(DWORD address)> nextAddress;
};

// An erase block of 0 cannot walk a range: it fails at once with the failure
// event (0, total, 0).
bool RunEraseWalk(const StepContext& step, const EraseWalk& walk);

}  // namespace plugins
