// The texts that the update wizard's license and notice pages show from a
// text file of the program folder.
#pragma once

#include <QString>
#include <string>

// At most this many bytes of a file are shown.
constexpr std::size_t kWizardTextLimit = 24576;

// The file's first bytes (at most kWizardTextLimit, up to the first zero
// byte) decoded for display, line ends as LF; empty when the file does not
// open. A file cut at the limit inside a character loses that character,
// not its reading.
QString LoadWizardText(const std::string& path);
