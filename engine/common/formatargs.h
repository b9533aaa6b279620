// The argument list a printf-style format asks for, so that a text from the
// language file is only used as a format when it asks for the same arguments
// as the program's own text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The kinds of argument the format consumes, in order ("int", "long",
// "double", "str", ...). False for a format that cannot be used safely: a
// '%' at the end, an unknown conversion, length letters the C library does
// not define for their conversion (%jlS, %llc, %hs), any other byte inside a
// conversion (a NUL), positional arguments, %n, a width or precision of more
// than three digits, or one taken from an argument ('*').
bool FormatArguments(std::string_view format, std::vector<std::string>& kinds);

// True when the text is a format: it contains at least one conversion (%%
// does not count), or a '%' that cannot be read as a format.
bool HasConversions(std::string_view format);

// True when candidate is a usable format that consumes the same arguments as
// reference.
bool SameFormatArguments(std::string_view candidate, std::string_view reference);
