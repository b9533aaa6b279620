// Small text helpers of the worker steps.
#pragma once

#include <string>
#include <string_view>

bool EqualNoCase(std::string_view a, std::string_view b);
// The text of at most length bytes, up to its first NUL.
std::string FixedText(const char* bytes, std::size_t length);
