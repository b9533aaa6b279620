// The window messages this program receives, registered by name so that the
// modem-side library's worker and this program agree on their ids.
#pragma once

#include "platform/wintypes.h"

namespace vantorel {

// Sent by the operation thread: wParam 0 when an operation begins, 1 when it
// ends; the page answers 1.
extern const UINT MSG_OPERATION;

// Posted by the modem-side worker.
extern const UINT WM_DOWNLOADTHREAD_GETESNMEID;
extern const UINT WM_DETECTTHREAD_GETVERSION;
extern const UINT WM_DETECTTHREAD_GETTYPE;
extern const UINT WM_DOWNLOADTHREAD_START;
extern const UINT WM_DOWNLOADTHREAD_END;
extern const UINT WM_DOWNLOADTHREAD_PROGRESS;
extern const UINT WM_DOWNLOADTHREAD_STATUS;
extern const UINT WM_DOWNLOADTHREAD_ERROR;
extern const UINT WM_DOWNLOADTHREAD_SUCCESS;
extern const UINT WM_DOWNLOADTHREAD_GETFLASHTYPE;

}  // namespace vantorel
