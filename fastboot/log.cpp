/*
 * Keeps the caller's log function in an atomic slot; a fatal fault is logged and ended by throwing
 * FatalError.
 */
#include "fastboot/log.h"

#include <atomic>
#include <cstdio>

namespace quarrin {
namespace {
std::atomic<LogFn> g_log{nullptr};
}

void SetLogFunction(LogFn log) { g_log.store(log); }

LogFn LogFunction() { return g_log.load(); }

void ReportFatal(const char* message) {
  Log(kLogError, "error: ");
  std::fprintf(stderr, "%s\n", message);
  throw FatalError{};
}

}  // namespace quarrin
