// An AT text for a phone's diagnostic port: the text and one 0x7E byte in one
// write (500 ms at most), then a pause. The phone's answer is not looked at.
#pragma once

#include <string>

#include "platform/wintypes.h"

void WriteAtText(HANDLE port, HANDLE stop, const std::string& text, DWORD pauseMs);
