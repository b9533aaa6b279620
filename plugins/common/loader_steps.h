// Small steps that several sequences run the same way: the boot ROM's
// parameter probe, the streaming writes around one image, and the restart.
#pragma once

#include "platform/wintypes.h"
#include "plugins/common/step_context.h"

namespace plugins {

// DLParamsReq in up to 3 tries, backing off; the answer is not used and a
// failure does not fail the sequence.
void RequestParams(const StepContext& step);

// One chunk of the open image with MLDLStreamWrite in up to 5 tries, backing
// off after each failure.
bool StreamChunk(const StepContext& step, DWORD offset, WORD length, const BYTE* data);
// MLDLClose in up to 3 tries, backing off; its result is not used.
void CloseImage(const StepContext& step);

// Restart through the RAM loader: EV_RESTART, up to 5 DLRamReset tries
// without pause, EV_RESTART_FAIL when they all fail.
bool RestartRamLoader(const StepContext& step);
// Restart through the streaming loader: EV_RESTART with a, up to 5
// MLDLRamReset tries backing off, EV_RESTART_FAIL when they all fail.
bool RestartStreaming(const StepContext& step, DWORD a);

}  // namespace plugins
