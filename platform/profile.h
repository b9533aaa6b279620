// Profile (INI) files with the semantics the system relies on from Windows:
// section and key names without case; names and values trimmed; a value in
// matching quotes loses them; values cut at 1023 characters; the first of
// two equal keys counts; integers from the value's leading number; key lists;
// writing changes one line and keeps all others as they were.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plat {

constexpr std::size_t kProfileValueMax = 1023;

// The value of section/key, or fallback when the file, section or key is
// missing. An empty value is returned as it is.
std::string GetProfileString(const std::string& path, const std::string& section, const std::string& key,
                             const std::string& fallback = std::string());

// The value as an integer: fallback when missing or empty, else its leading
// number (sign, decimal, or 0x hexadecimal); 0 when it does not start with one.
long GetProfileInt(const std::string& path, const std::string& section, const std::string& key, long fallback);

// The keys of a section in file order; empty when missing.
std::vector<std::string> GetProfileKeys(const std::string& path, const std::string& section);

// The (key, value) pairs of a section in file order.
std::vector<std::pair<std::string, std::string>> GetProfileSection(const std::string& path,
                                                                   const std::string& section);

// Every section name in file order.
std::vector<std::string> GetProfileSectionNames(const std::string& path);

bool HasProfileSection(const std::string& path, const std::string& section);

// Sets section/key to value, creating the file, the section or the key as
// needed; other lines stay as they were. The file is replaced atomically and
// keeps its permissions.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);
// Removes one key, or a whole section.
bool DeleteProfileKey(const std::string& path, const std::string& section, const std::string& key);
bool DeleteProfileSection(const std::string& path, const std::string& section);
// Adds an empty section when it is missing.
bool CreateProfileSection(const std::string& path, const std::string& section);

}  // namespace plat
