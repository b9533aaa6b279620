/*
 * Wraps the platform profile calls for one file path. Each method converts the path with
 * WideToAnsi and the section, key and value to std::string, and reaches the file on every call, so
 * nothing is cached between reads and writes.
 */
#include "dualtool/inifile.h"

#include "dualtool/apptext.h"
#include "platform/profile.h"

namespace vantorel {

QString CIniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const {
  return QString::fromStdString(
      plat::GetProfileString(WideToAnsi(path_), section.toStdString(), key.toStdString(), fallback.toStdString()));
}

int CIniFile::ReadInt(const QString& section, const QString& key, int fallback) const {
  return static_cast<int>(plat::GetProfileInt(WideToAnsi(path_), section.toStdString(), key.toStdString(), fallback));
}

bool CIniFile::WriteString(const QString& section, const QString& key, const QString& value) const {
  return plat::WriteProfileString(WideToAnsi(path_), section.toStdString(), key.toStdString(), value.toStdString());
}

bool CIniFile::WriteInt(const QString& section, const QString& key, int value) const {
  // The integer goes through WriteString as decimal text, which ReadInt parses back.
  return WriteString(section, key, QString::number(value));
}

}  // namespace vantorel
