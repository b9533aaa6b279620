/*
 * Reads profile values through the platform profile functions on each call, keeping only the file
 * path; section values are collected with one ReadString per key name.
 */
#include "engine/common/inifile.h"

#include <algorithm>

#include "platform/profile.h"

namespace {

// The key list buffer: names each end with a NUL, the list with one more.
constexpr std::size_t kKeyListBytes = 2048;

}  // namespace

CIniFile::CIniFile(std::string path) : path_(std::move(path)) {}

CIniFile::~CIniFile() { path_.clear(); }

std::string CIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
  std::string value = plat::GetProfileString(path_, section, key, fallback);
  if (value.size() > plat::kProfileValueMax) value.resize(plat::kProfileValueMax);
  return value;
}

int CIniFile::ReadInt(const std::string& section, const std::string& key, int fallback) const {
  return static_cast<int>(plat::GetProfileInt(path_, section, key, fallback));
}

int CIniFile::ReadSectionValues(const std::string& section, std::vector<std::string>& values) const {
  values.clear();
  // Counts bytes the way a NUL-separated key list would: keys "ab" and "c" use 1 + 3 + 2 = 6
  // bytes, and the first key that takes the total past 2048 ends the walk.
  std::size_t used = 1;  // the list's closing NUL
  for (const std::string& key : plat::GetProfileKeys(path_, section)) {
    used += key.size() + 1;
    if (used > kKeyListBytes) break;
    std::string value = ReadString(section, key, std::string());
    // Empty values and repeats of an earlier value are dropped, so key order decides which copy is
    // kept.
    if (value.empty() || std::find(values.begin(), values.end(), value) != values.end()) continue;
    values.push_back(value);
  }
  return static_cast<int>(values.size());
}

std::string NumberedKey(const char* prefix, int number) { return prefix + std::to_string(number); }
