// Test helpers: a log function that records what the library logs, and a
// bench with the simulated device on the simulated USB bus.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fastboot/quarrin.h"

namespace quarrintest {

struct LogLine {
  int type;
  std::string text;
  bool operator==(const LogLine& o) const { return type == o.type && text == o.text; }
};
inline void PrintTo(const LogLine& l, std::ostream* os) { *os << "{" << l.type << ", \"" << l.text << "\"}"; }

// The log function given to the exports; every call becomes one line.
void Record(int type, const char* format, ...);
std::vector<LogLine>& Lines();

}  // namespace quarrintest
