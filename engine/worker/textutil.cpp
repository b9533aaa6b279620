#include "engine/worker/textutil.h"

#include <cctype>
#include <cstring>

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string Trim(std::string_view text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string FixedText(const char* bytes, std::size_t length) {
  const void* nul = std::memchr(bytes, 0, length);
  return std::string(bytes, nul ? static_cast<const char*>(nul) - bytes : length);
}
