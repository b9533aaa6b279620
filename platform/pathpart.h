// A path part that comes from a phone (product name, flash name) is made safe
// before it reaches the file system: only letters, digits, '.', '_' and '-'
// are kept, "." and ".." are refused, the length is capped.
#pragma once

#include <string>

namespace plat {

constexpr std::size_t kPathPartMax = 64;

// The text with every other character removed, cut to kPathPartMax; fallback
// when nothing usable remains or the result is "." or "..".
std::string SanitizePathPart(const std::string& text, const std::string& fallback);

// True when text may stand as one path part unchanged: not empty, not "." or
// "..", no more than kPathPartMax characters, only the characters above.
bool IsSafePathPart(const std::string& text);

}  // namespace plat
