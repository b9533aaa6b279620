// Texts for the windows: language-table texts and file paths as Qt strings.
#pragma once

#include <QString>
#include <string>

// The text of the id from the language table, decoded for display.
QString ResText(int id);

// The program's name, the caption of its message boxes.
QString AppName();

// File names are bytes on this system; these keep them intact.
QString PathToQString(const std::string& path);
std::string QStringToPath(const QString& path);
