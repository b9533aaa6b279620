#include "engine/common/formatargs.h"

#include <cstring>

namespace {

bool IsFlag(char c) { return std::strchr("-+ #0'", c) != nullptr; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The most digits a width or precision may have: enough for any text of the
// program, and a format cannot make a text of gigabytes.
constexpr size_t kMaxCountDigits = 3;

// Reads a width or precision of digits. False for more digits than
// kMaxCountDigits, and for '*', which would take the count from an argument:
// a number meant for the text (an address, a length) would become its width.
bool SkipCount(std::string_view f, size_t& i) {
  if (i < f.size() && f[i] == '*') return false;
  const size_t first = i;
  while (i < f.size() && IsDigit(f[i])) ++i;
  return i - first <= kMaxCountDigits;
}

}  // namespace

bool FormatArguments(std::string_view f, std::vector<std::string>& kinds) {
  kinds.clear();
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (++i >= f.size()) return false;
    if (f[i] == '%') continue;
    // A positional argument ("%1$s") shows as digits followed by '$'.
    size_t probe = i;
    while (probe < f.size() && IsDigit(f[probe])) ++probe;
    if (probe < f.size() && f[probe] == '$') return false;
    while (i < f.size() && IsFlag(f[i])) ++i;
    if (!SkipCount(f, i)) return false;
    if (i < f.size() && f[i] == '.') {
      ++i;
      if (!SkipCount(f, i)) return false;
    }
    std::string length;
    while (i < f.size() && std::strchr("hlLqjzt", f[i])) length += f[i++];
    if (i >= f.size()) return false;
    if (length == "h" || length == "hh") length.clear();  // promoted to int
    if (length == "q") length = "ll";
    char c = f[i];
    if (std::strchr("diouxXc", c)) {
      if (c == 'c' && length == "l") {
        kinds.push_back("wint");
      } else if (length.empty()) {
        kinds.push_back("int");
      } else if (length == "l" || length == "ll" || length == "j" || length == "z" || length == "t") {
        kinds.push_back(length + "int");
      } else {
        return false;
      }
    } else if (std::strchr("eEfFgGaA", c)) {
      if (length.empty() || length == "l") kinds.push_back("double");
      else if (length == "L") kinds.push_back("Ldouble");
      else return false;
    } else if (c == 's' || c == 'S') {
      if (c == 'S' || length == "l") kinds.push_back("wstr");
      else if (length.empty()) kinds.push_back("str");
      else return false;
    } else if (c == 'p' && length.empty()) {
      kinds.push_back("ptr");
    } else {
      return false;  // %n, %C and anything unknown
    }
  }
  return true;
}

bool HasConversions(std::string_view format) {
  std::vector<std::string> kinds;
  if (!FormatArguments(format, kinds)) return true;
  return !kinds.empty();
}

bool SameFormatArguments(std::string_view candidate, std::string_view reference) {
  std::vector<std::string> a, b;
  return FormatArguments(candidate, a) && FormatArguments(reference, b) && a == b;
}
