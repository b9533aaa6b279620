// Text and text files. Files are handled as bytes; text-mode reading turns
// CR LF into LF as Windows does. A text shown to a person is UTF-8: bytes that
// are valid UTF-8 stay as they are, others are decoded from code page 936.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The whole file as bytes; false when it cannot be opened or read, or is a
// directory.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Lines of a text file's bytes: split at LF, a CR before LF dropped; no empty
// last line for a final line end.
std::vector<std::string> SplitTextLines(std::string_view bytes);

bool IsValidUtf8(std::string_view bytes);

// The text without white space (blanks, tabs, line ends, vertical tabs and
// form feeds) at either end.
std::string Trim(std::string_view text);

// True when part occurs in text; an empty part always does.
bool Contains(std::string_view text, std::string_view part);

// Text for display: UTF-8 kept, otherwise decoded from code page 936 (GBK);
// bytes that decode in neither become U+FFFD.
std::string DecodeText(std::string_view bytes);

// UTF-8 to code page 936 bytes; false when a character has no GBK form.
bool EncodeCp936(std::string_view utf8, std::string& out);

}  // namespace plat
