// The integrity line of config.ini: "FILECODE:" and four lower-case hex
// digits. Each line that is not a code line gives its CRC-16/X.25 as "%04x";
// the code is the CRC of those texts joined. CR LF and LF end lines alike.
#pragma once

#include <string>
#include <string_view>

// True when the file opens and its last code line equals the code of its
// other lines exactly.
bool CheckConfigFileCode(const std::string& path);

// "FILECODE:xxxx" for the lines of text that are not code lines.
std::string ConfigFileCodeLine(std::string_view text);

// The text with its code lines dropped and a correct one added as the last
// line, in the text's own line end.
std::string StampConfigFileCode(std::string_view text);
