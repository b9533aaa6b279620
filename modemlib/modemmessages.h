// The messages the modem-side worker posts to its owner, registered by name
// when the library is loaded (the same names give the same ids in the whole
// process). wParam is the port's COM number, lParam 0 except for PROGRESS.
// STATUS, ERROR and SUCCESS announce a text that is stored before the post
// and read with CArm9Download::GetDownloadMessage, which may already give a
// newer one.
#pragma once

#include "platform/wintypes.h"

extern const UINT WM_DOWNLOADTHREAD_START;       // Download begins
extern const UINT WM_DOWNLOADTHREAD_END;         // Download ends, whatever its result
extern const UINT WM_DOWNLOADTHREAD_STATUS;      // a new status text
extern const UINT WM_DOWNLOADTHREAD_ERROR;       // a step failed; its text
extern const UINT WM_DOWNLOADTHREAD_SUCCESS;     // the operation succeeded; its text
extern const UINT WM_DOWNLOADTHREAD_PROGRESS;    // lParam = percent 0 to 99
extern const UINT WM_DOWNLOADTHREAD_GETESNMEID;  // ESN or MEID read (GetESNMEID)
extern const UINT WM_DETECTTHREAD_GETVERSION;    // software version read (GetVersion)
extern const UINT WM_DETECTTHREAD_GETTYPE;       // product name read (GetProduct)
extern const UINT WM_DOWNLOADTHREAD_GETFLASHTYPE;  // registered; never posted
