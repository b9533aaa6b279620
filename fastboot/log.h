// The library's log output: every export first stores the caller's log
// function here, and all later output goes through it.
#pragma once

#include "fastboot/quarrin.h"

namespace quarrin {

void SetLogFunction(LogFn log);
LogFn LogFunction();

// Passes the format and its arguments to the caller's function unchanged.
template <class... Args>
void Log(int type, const char* format, Args... args) {
  if (LogFn log = LogFunction()) log(type, format, args...);
}

enum LogType { kLogError = 0, kLogSuccess = 1, kLogNormal = 2, kLogHeading = 3 };

// Thrown by ReportFatal; the running export catches it, frees what it holds
// and returns its failure result.
struct FatalError {};

// A fault the run cannot go on from: logs "error: ", writes the message to
// the standard error stream, and throws FatalError.
[[noreturn]] void ReportFatal(const char* message);

}  // namespace quarrin
