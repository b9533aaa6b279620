// Testing and measuring files, and a zero test for byte records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True when path names something that opens for reading and is not a folder.
bool FileExists(const std::string& path);

// Size of the file in bytes; 0 when it cannot be opened (the same as for an
// empty file). Sizes of 2 GiB and more come back whole.
std::int64_t GetStreamFileSize(const std::string& path);

// True when all count bytes are zero; count 0 gives true.
bool IsAllZero(const void* bytes, std::size_t count);
