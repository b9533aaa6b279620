// Reading a whole image file into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace quarrin {

// The largest image: its size must fit the eight hex digits of a download.
constexpr std::uint64_t kMaxImageSize = 0xFFFFFFFFu;
// Block size of the second try at reading a file.
constexpr std::size_t kReadBlock = 0xA00000;

struct LoadedFile {
  std::unique_ptr<std::uint8_t[]> data;  // null on failure
  std::uint64_t size = 0;
};

// Reads the whole file; a failure is logged and gives no data.
LoadedFile load_file(const char* path);

using ReadFn = std::size_t (*)(void* buffer, std::size_t size, std::size_t count, std::FILE* file);

// Reads size bytes from the start of the file: in one read, and when that
// runs out of memory, again in blocks.
bool ReadWhole(std::FILE* file, std::uint8_t* buffer, std::uint64_t size, ReadFn read = std::fread,
               std::size_t blockSize = kReadBlock);

}  // namespace quarrin
