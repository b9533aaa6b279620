// The exports of the plug-ins are C functions: nothing thrown inside may
// cross them. A sequence that throws (out of memory, say) fails.
#pragma once

#include <string>

#include "platform/wintypes.h"
#include "protocol/dlcmd.h"

namespace plugins {

template <class Result, class Body>
Result GuardedExport(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

// A string argument of an export; null reads as empty.
inline std::string Text(const char* s) { return s ? s : ""; }

// The attach step: the command object is attached when the port names one.
// False, with no event, for a port that names none.
inline bool AttachPort(CDLCmd& cmd, HANDLE port) {
  if (IsNullHandle(port)) return false;
  cmd.Attach(port);
  return true;
}

}  // namespace plugins
