// Numbers read from the start of a text, as the C library's atoi reads them:
// leading blanks, an optional sign, then decimal digits; no digits give 0;
// a value beyond the int range is clamped to it.
#pragma once

#include <string_view>

int LeadingInt(std::string_view text);
