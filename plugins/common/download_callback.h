// The progress callback of the flash plug-ins: an event code, three numbers
// (as a rule bytes done before this step, total bytes, bytes of this chunk),
// a text (empty except where an event carries a flash name) and the host's
// context, handed back unchanged. Called synchronously on the host's thread.
#pragma once

#include "platform/wintypes.h"

extern "C" {
typedef void (*DownloadCallback)(int code, DWORD a, DWORD b, DWORD c, const char* text, void* context);
}
