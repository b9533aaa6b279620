// A path part that comes from a phone (product name, flash name) is made safe
// before it reaches the file system: only letters, digits, '.', '_' and '-'
// are kept, "." and ".." are refused, the length is capped. A name that must
// match an existing entry as it is can be checked instead of changed.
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

// True when text names one entry of a folder and nothing else: not empty, not
// "." or "..", no path separator, no wildcard ('*', '?') and no control
// character. Blanks and other printable characters are kept, so names that
// must match an existing folder as they are pass unchanged.
bool IsPlainPathPart(const std::string& text);

}  // namespace plat
