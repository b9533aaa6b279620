// The program folder and the text conversions at the edges of the program:
// the libraries take and give narrow (system code page) text, the windows
// show wide text.
#pragma once

#include <QString>
#include <string>

namespace vantorel {

// The folder of the running program file with a trailing separator; empty
// when it cannot be found.
QString GetAppDir();

// Wide text to the narrow text the libraries and the file system take.
std::string WideToAnsi(const QString& text);

// Narrow text from a library to wide text: UTF-8 as it is, anything else
// from code page 936; a leading byte-order mark is dropped.
QString AnsiToWide(const std::string& text);

}  // namespace vantorel
