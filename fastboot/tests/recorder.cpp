/*
 * Collects every call to Record as one line in a process-wide vector; vsnprintf cuts each text to
 * 1023 characters.
 */
#include "fastboot/tests/recorder.h"

#include <cstdarg>
#include <cstdio>

namespace quarrintest {

std::vector<LogLine>& Lines() {
  static std::vector<LogLine> lines;
  return lines;
}

void Record(int type, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Lines().push_back({type, text});
}

}  // namespace quarrintest
