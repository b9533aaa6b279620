/*
 * Overrides the defaults with argv's "--name value" pairs, then reads entries back as text or,
 * through strtod, as numbers.
 */
#include "bench/support/options.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

bool Options::Parse(int argc, char** argv) {
  for (int i = 1; i < argc; i += 2) {
    std::string name = argv[i];
    // Only names already among the defaults pass, so "-size", "--unknown 3" or a trailing "--size"
    // with no value prints the usage line and fails.
    if (name.rfind("--", 0) != 0 || !values_.count(name.substr(2)) || i + 1 >= argc) {
      std::fprintf(stderr, "usage: %s", argv[0]);
      for (const auto& [key, value] : values_) std::fprintf(stderr, " [--%s %s]", key.c_str(), value.c_str());
      std::fprintf(stderr, "\n");
      return false;
    }
    values_[name.substr(2)] = argv[i + 1];
  }
  return true;
}

double Options::Number(const std::string& name) const { return std::strtod(values_.at(name).c_str(), nullptr); }

}  // namespace bench
