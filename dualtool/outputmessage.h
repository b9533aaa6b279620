// The program's log function: the operation's own lines and everything the
// fastboot library logs reach the page's log through it, from any thread.
#pragma once

#include "app/qtcommon/colors.h"
#include "fastboot/quarrin.h"

namespace vantorel {

class CArm11Dlg;

// Types: 0 error (red), 1 success (dark green), 3 heading (blue), any other
// black. The line is formatted into 1024 bytes (longer output is cut) and
// handed to the page with a synchronous send.
void OutputMessage(int type, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The colour of a line of the given type.
COLORREF LogColor(int type);

// The page that receives the lines; null drops them.
void SetLogPage(CArm11Dlg* page);

}  // namespace vantorel
