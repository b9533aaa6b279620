// The fifteen messages between download workers and their owner windows,
// registered by name so that every program and library that registers a name
// gets the same id. A worker posts them with wParam = the port's COM number
// and lParam 0 (PROGRESS: the percentage). They carry no text: the worker
// stores the text first and the window reads it through the worker's getter.
#pragma once

#include "platform/wintypes.h"

extern const UINT WM_DETECTTHREAD_FOUNDPHONE;    // a probe found the phone
extern const UINT WM_DETECTTHREAD_NOPHONE;       // detection found no phone
extern const UINT WM_DETECTTHREAD_GETVERSION;    // software version read (GetSWVersion)
extern const UINT WM_DETECTTHREAD_GETTYPE;       // build text read (GetProductName)
extern const UINT WM_DOWNLOADTHREAD_GETESNMEID;  // ESN or MEID read (GetESNMEID)
extern const UINT WM_DOWNLOADTHREAD_START;       // a run begins
extern const UINT WM_DOWNLOADTHREAD_END;         // a run ends, whatever its result
extern const UINT WM_DOWNLOADTHREAD_PROGRESS;    // lParam = percent 0 to 99
extern const UINT WM_DOWNLOADTHREAD_STATUS;      // new status text (GetStatusText)
extern const UINT WM_DOWNLOADTHREAD_ERROR;       // a step failed (GetStatusText)
extern const UINT WM_DOWNLOADTHREAD_SUCCESS;     // the run succeeded (GetStatusText)
extern const UINT WM_DOWNLOADTHREAD_MEITNOTSUP;  // succeeded, but the phone lacks MEID support
extern const UINT WM_DOWNLOADTHREAD_WAIT;        // NV reading starts; waiting for the restarted phone
extern const UINT WM_DOWNLOADTHREAD_CONTINUE;    // NV items read; the restarted phone answered
extern const UINT WM_DOWNLOADTHREAD_GETFLASHTYPE;  // flash name reported (GetFlashType)
