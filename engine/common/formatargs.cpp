#include "engine/common/formatargs.h"

namespace {

// A byte of a set; never the NUL byte, which no set holds.
bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
bool IsFlag(char c) { return IsOneOf(c, "-+ #0'"); }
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

// The conversions a format may use: the letters, the group of length letters
// before them and the argument they take. Only the pairs the C standard
// defines are here; the C library reads any other group its own way (%jlS
// as an unknown conversion that takes no argument, %llc as a wide
// character), so the arguments would be read as the wrong kinds. %n, %C and
// every other letter are refused too.
struct Conversion {
  std::string_view letters;
  std::string_view length;
  const char* kind;
};

constexpr std::string_view kIntegers = "diouxX";
constexpr std::string_view kFloating = "eEfFgGaA";

const Conversion kConversions[] = {
    // h and hh: the argument is promoted to int. q is the older name of ll.
    {kIntegers, "", "int"}, {kIntegers, "hh", "int"}, {kIntegers, "h", "int"}, {kIntegers, "l", "lint"},
    {kIntegers, "ll", "llint"}, {kIntegers, "q", "llint"}, {kIntegers, "j", "jint"}, {kIntegers, "z", "zint"},
    {kIntegers, "t", "tint"},
    {"c", "", "int"}, {"c", "l", "wint"},
    {"s", "", "str"}, {"s", "l", "wstr"}, {"S", "", "wstr"},
    // l has no effect on a double.
    {kFloating, "", "double"}, {kFloating, "l", "double"}, {kFloating, "L", "Ldouble"},
    {"p", "", "ptr"},
};

const char* ArgumentKind(char letter, std::string_view length) {
  for (const Conversion& c : kConversions)
    if (IsOneOf(letter, c.letters) && length == c.length) return c.kind;
  return nullptr;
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
    const size_t lengthStart = i;
    while (i < f.size() && IsOneOf(f[i], "hlLqjzt")) ++i;
    if (i >= f.size()) return false;
    const char* kind = ArgumentKind(f[i], f.substr(lengthStart, i - lengthStart));
    if (!kind) return false;
    kinds.push_back(kind);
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
