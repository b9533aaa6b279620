/*
 * Keeps registry values as entries of a profile file, one section per key path. Reads and writes
 * first check that the section exists, so values only land under keys made by CreateKey. Values go
 * through Escape on write and Unescape on read, so line breaks and backslashes survive the
 * one-line format.
 */
#include "platform/registry.h"

#include <cstdlib>

#include "platform/appdir.h"
#include "platform/profile.h"

namespace plat {
namespace {

std::string DefaultFile() {
  if (const char* f = std::getenv("PARVO_REGISTRY_FILE"); f && *f) return f;
  return GetProgramDir() + "registry.ini";
}

// Values are kept on one line each: backslash, CR and LF are escaped, and the
// whole text is quoted so surrounding blanks and quotes survive.
std::string Escape(const std::string& v) {
  // The profile reader's Unquote removes these quotes, so Unescape sees only the escaped body and
  // blanks or quotes at either end are kept.
  std::string out = "\"";
  for (char c : v) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out + "\"";
}

std::string Unescape(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash followed by n or r gives LF or CR, and followed by anything else gives that
    // character; a lone backslash at the end is kept.
    if (v[i] == '\\' && i + 1 < v.size()) {
      char n = v[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += v[i];
    }
  }
  return out;
}

}  // namespace

RegistryStore::RegistryStore() : file_(DefaultFile()) {}
RegistryStore::RegistryStore(std::string file) : file_(std::move(file)) {}

bool RegistryStore::KeyExists(const std::string& keyPath) const { return HasProfileSection(file_, keyPath); }

bool RegistryStore::ReadValue(const std::string& keyPath, const std::string& name, std::string& value) const {
  // The marker separates a missing value from an empty one, which reads back as an empty text.
  static const std::string kMissing("\x01missing");
  if (!KeyExists(keyPath)) return false;
  std::string raw = GetProfileString(file_, keyPath, name, kMissing);
  if (raw == kMissing) return false;
  value = Unescape(raw);
  return true;
}

bool RegistryStore::WriteValue(const std::string& keyPath, const std::string& name, const std::string& value) {
  if (!KeyExists(keyPath) || name.empty()) return false;
  return WriteProfileString(file_, keyPath, name, Escape(value));
}

bool RegistryStore::CreateKey(const std::string& keyPath) { return CreateProfileSection(file_, keyPath); }

}  // namespace plat
