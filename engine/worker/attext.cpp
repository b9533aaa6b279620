/*
 * Sends an AT text with a trailing 0x7E byte in one timed port write, then pauses; both calls get
 * the stop event.
 */
#include "engine/worker/attext.h"

#include "platform/serialport.h"
#include "platform/timing.h"

namespace {

constexpr DWORD kAtWriteTimeoutMs = 500;

}  // namespace

void WriteAtText(HANDLE port, HANDLE stop, const std::string& text, DWORD pauseMs) {
  std::string bytes = text + '\x7E';
  plat::WritePort(port, bytes.data(), bytes.size(), kAtWriteTimeoutMs, stop);
  plat::Sleep(pauseMs, stop);
}
