// The command line of a benchmark: "--name value" pairs over defaults, so
// that a smoke run can shrink the input and scale the pauses down.
#pragma once

#include <map>
#include <string>

namespace bench {

class Options {
 public:
  // The names a program knows, with their defaults.
  explicit Options(std::map<std::string, std::string> defaults) : values_(std::move(defaults)) {}
  // False, with a usage line on stderr, for an unknown name or a missing value.
  bool Parse(int argc, char** argv);
  double Number(const std::string& name) const;
  long Integer(const std::string& name) const { return static_cast<long>(Number(name)); }
  std::string Text(const std::string& name) const { return values_.at(name); }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace bench
