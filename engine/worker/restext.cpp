/*
 * Looks up language-table texts by id and formats them printf-style into a string of exact length.
 */
#include "engine/worker/restext.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/common/langtable.h"

std::string ResText(int id) { return GetResString(id); }

std::string ResFormat(int id, ...) {
  std::string format = GetResString(id);
  va_list args;
  va_start(args, id);
  va_list again;
  // The measuring call consumes args, so the copy feeds the second call.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format.c_str(), args);
  va_end(args);
  std::string text;
  // An empty result or a format error leaves the text empty.
  if (n > 0) {
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format.c_str(), again);
    text.assign(buffer.data(), static_cast<size_t>(n));
  }
  va_end(again);
  return text;
}
