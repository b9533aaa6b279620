/*
 * Keeps the record's texts owned: SetString copies the received bytes into a new zero-filled
 * buffer one byte longer, then frees the text it replaces; Clear frees every text before zeroing
 * the record, and the destructor calls it.
 */
#include "protocol/file_version_info.h"

#include <cstring>

file_versioninfo_s_type::file_versioninfo_s_type()
    : size(0), value{}, string{}, trailer{} {}

file_versioninfo_s_type::~file_versioninfo_s_type() { Clear(); }

void file_versioninfo_s_type::Clear() {
  for (auto& s : string) delete[] s.text;
  size = 0;
  std::memset(value, 0, sizeof value);
  std::memset(string, 0, sizeof string);
  std::memset(trailer, 0, sizeof trailer);
}

bool file_versioninfo_s_type::SetString(WORD type, const BYTE* bytes, std::size_t byteLength) {
  if (type < 1 || type > 6 || (bytes == nullptr && byteLength > 0) || byteLength > 0xFFFF) return false;
  file_version_string_s_type& entry = string[type - 1];
  const bool wide = type == 3;
  const std::size_t units = wide ? byteLength / 2 : byteLength;
  // Type 3 drops an odd last byte: 9 received bytes give 4 units and 8 copied bytes.
  const std::size_t copied = wide ? units * 2 : byteLength;
  char* text = new char[copied + 1]();
  if (copied > 0) std::memcpy(text, bytes, copied);
  delete[] entry.text;
  entry.type = type;
  entry.length = static_cast<WORD>(units);
  entry.text = text;
  return true;
}
