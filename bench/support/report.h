// What a benchmark prints: a small table, then each ratio with its target
// and whether the run met it.
#pragma once

#include <string>
#include <vector>

namespace bench {

class Table {
 public:
  explicit Table(std::vector<std::string> headers) : rows_{std::move(headers)} {}
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  // Prints the rows with their columns aligned, the first column to the left.
  void Print() const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

// A number with the given digits after the point.
std::string Fixed(double value, int digits);

// "name: value (target <= limit): met", or "missed".
enum class Target { AtMost, AtLeast };
void PrintRatio(const std::string& name, double value, Target kind, double limit);

}  // namespace bench
