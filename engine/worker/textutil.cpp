/*
 * Case-blind comparison of equal-length texts, and text taken from a fixed-size buffer up to its
 * first NUL.
 */
#include "engine/worker/textutil.h"

#include <cctype>
#include <cstring>

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The unsigned char cast keeps bytes above 127 valid arguments for tolower.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string FixedText(const char* bytes, std::size_t length) {
  const void* nul = std::memchr(bytes, 0, length);
  // With no NUL, all length bytes are kept.
  return std::string(bytes, nul ? static_cast<const char*>(nul) - bytes : length);
}
