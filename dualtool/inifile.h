// Reader and writer of this program's settings file (a profile file). Every
// call goes to the file.
#pragma once

#include <QString>

namespace vantorel {

class CIniFile {
 public:
  explicit CIniFile(QString path) : path_(std::move(path)) {}

  const QString& Path() const { return path_; }

  // The value, at most 1023 characters; fallback when the file or key is
  // missing.
  QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
  // The value's leading number (0 when it has none); fallback when missing.
  int ReadInt(const QString& section, const QString& key, int fallback) const;
  // Sets the key, creating the file and the section when needed; false when
  // the file cannot be written.
  bool WriteString(const QString& section, const QString& key, const QString& value) const;
  // Writes the value as decimal text.
  bool WriteInt(const QString& section, const QString& key, int value) const;

 private:
  QString path_;
};

}  // namespace vantorel
