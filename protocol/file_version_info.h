// The phone's file version record: a few numbers and up to six texts, one per
// string type 1 to 6. The record owns its texts: clearing it, replacing a
// text or destroying it releases them. It is not copyable, so a text has one
// owner.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct file_version_string_s_type {
  WORD type;    // 0 while the entry holds no text
  WORD length;  // bytes without the terminator; for type 3, UTF-16 units
  // Types 1, 2, 4, 5, 6: the text with a terminating zero byte. Type 3:
  // length UTF-16 units, little-endian, without a terminator. Null when the
  // reply had no text of the type.
  char* text;
};

struct file_versioninfo_s_type {
  DWORD size;
  DWORD value[3];
  file_version_string_s_type string[6];  // string types 1 to 6, in order
  WORD trailer[3];

  file_versioninfo_s_type();
  ~file_versioninfo_s_type();
  file_versioninfo_s_type(const file_versioninfo_s_type&) = delete;
  file_versioninfo_s_type& operator=(const file_versioninfo_s_type&) = delete;

  // Releases the texts and sets every field to zero.
  void Clear();
  // Stores a copy of a text of type 1 to 6 (byteLength bytes as received),
  // releasing the one it replaces. False for another type.
  bool SetString(WORD type, const BYTE* bytes, std::size_t byteLength);
};
