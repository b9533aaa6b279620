// Reader of config.ini and other profile files. Every read goes to the file;
// nothing is cached, so readers on several threads need no lock.
#pragma once

#include <string>
#include <vector>

#include "engine/common/configkeys.h"

class CIniFile {
 public:
  explicit CIniFile(std::string path);
  virtual ~CIniFile();

  const std::string& Path() const { return path_; }

  // The value, at most 1023 characters; fallback when the file or key is
  // missing.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
  // The value's leading number; fallback when the file or key is missing.
  int ReadInt(const std::string& section, const std::string& key, int fallback) const;

  std::string ReadString(const cfg::TextKey& k) const { return ReadString(k.section, k.key, k.fallback); }
  int ReadInt(const cfg::IntKey& k) const { return ReadInt(k.section, k.key, k.fallback); }

  // The distinct non-empty values of a section in key order (equal texts
  // kept once, compared with case); returns their number. Key names beyond
  // the first 2048 bytes of the section's key list are not seen.
  int ReadSectionValues(const std::string& section, std::vector<std::string>& values) const;

 private:
  std::string path_;
};

// "IsUSBHWID" and 3 give "IsUSBHWID3".
std::string NumberedKey(const char* prefix, int number);
