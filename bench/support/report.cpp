/*
 * Formats benchmark output. Table keeps the header as its first row and pads every cell to the
 * widest cell of its column. PrintRatio tests a value against its limit in the given direction and
 * prints the verdict.
 */
#include "bench/support/report.h"

#include <algorithm>
#include <cstdio>

namespace bench {

void Table::Print() const {
  std::vector<std::size_t> widths;
  for (const auto& row : rows_) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const auto& row : rows_) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string pad(widths[i] - row[i].size(), ' ');
      // The first column is padded on the right and every other column on the left after two
      // spaces, so numbers line up at their ends.
      line += i == 0 ? row[i] + pad : "  " + pad + row[i];
    }
    std::printf("%s\n", line.c_str());
  }
}

std::string Fixed(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

void PrintRatio(const std::string& name, double value, Target kind, double limit) {
  const bool met = kind == Target::AtMost ? value <= limit : value >= limit;
  std::printf("%s: %s (target %s %s): %s\n", name.c_str(), Fixed(value, 3).c_str(),
              kind == Target::AtMost ? "<=" : ">=", Fixed(limit, 2).c_str(), met ? "met" : "missed");
}

}  // namespace bench
