/*
 * Wraps single loader commands in the step's retry helper with fixed try counts and pause plans.
 * Only the restart steps send events: EV_RESTART before the tries and EV_RESTART_FAIL when all of
 * them fail.
 */
#include "plugins/common/loader_steps.h"

#include "plugins/common/download_events.h"
#include "protocol/dl_types.h"

namespace plugins {

void RequestParams(const StepContext& step) {
  PARAMS_S_TYPE params{};
  step.Retry(3, PausePlan::Backoff(), [&] { return Ok(step.Cmd().DLParamsReq(params)); });
}

bool StreamChunk(const StepContext& step, DWORD offset, WORD length, const BYTE* data) {
  // Each chunk gets five tries with back-off; false only when all five fail.
  return step.Retry(5, PausePlan::Backoff(), [&] { return Ok(step.Cmd().MLDLStreamWrite(offset, length, data)); });
}

void CloseImage(const StepContext& step) {
  step.Retry(3, PausePlan::Backoff(), [&] { return Ok(step.Cmd().MLDLClose()); });
}

bool RestartRamLoader(const StepContext& step) {
  step.Notify(EV_RESTART);
  // DLRamReset is retried without pauses, while the streaming restart below backs off between
  // tries.
  if (step.Retry(5, PausePlan::None(), [&] { return Ok(step.Cmd().DLRamReset()); })) return true;
  step.Notify(EV_RESTART_FAIL);
  return false;
}

bool RestartStreaming(const StepContext& step, DWORD a) {
  // a carries the erase-all argument of a multi-image run to the host.
  step.Notify(EV_RESTART, a);
  if (step.Retry(5, PausePlan::Backoff(), [&] { return Ok(step.Cmd().MLDLRamReset()); })) return true;
  step.Notify(EV_RESTART_FAIL);
  return false;
}

}  // namespace plugins
