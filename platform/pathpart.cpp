/*
 * Turns an untrusted name into one path part, or tests a name as it stands. SanitizePathPart
 * filters and caps it, IsSafePathPart applies the same character set and cap but rejects instead,
 * and IsPlainPathPart only refuses separators, wildcards, control characters, "." and "..".
 */
#include "platform/pathpart.h"

#include <cctype>

namespace plat {
namespace {
bool Allowed(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}
}  // namespace

std::string SanitizePathPart(const std::string& text, const std::string& fallback) {
  std::string out;
  for (char c : text) {
    // Characters past the cap are dropped while the loop goes on: 70 allowed characters give the
    // first 64.
    if (Allowed(c) && out.size() < kPathPartMax) out += c;
  }
  if (out.empty() || out == "." || out == "..") return fallback;
  return out;
}

bool IsSafePathPart(const std::string& text) {
  if (text.empty() || text.size() > kPathPartMax || text == "." || text == "..") return false;
  for (char c : text) {
    if (!Allowed(c)) return false;
  }
  return true;
}

bool IsPlainPathPart(const std::string& text) {
  if (text.empty() || text == "." || text == "..") return false;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == '*' || c == '?') return false;
  }
  return true;
}

}  // namespace plat
