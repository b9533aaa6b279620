#include "testing/support/pattern.h"

namespace testsupport {

std::string Pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  // The i / 251 term breaks the period of 256, so no two chunks whose size
  // is a power of two are alike.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251 + seed * 13) & 0xFF);
  return s;
}

}  // namespace testsupport
