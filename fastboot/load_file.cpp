/*
 * Loads a whole image into a new buffer after checking its size. ReadWhole tries one read and,
 * only when errno reports ENOMEM, rewinds and reads again in blocks.
 */
#include "fastboot/load_file.h"

#include <cerrno>
#include <new>

#include "fastboot/log.h"

namespace quarrin {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool ReadWhole(std::FILE* file, std::uint8_t* buffer, std::uint64_t size, ReadFn read, std::size_t blockSize) {
  // Cleared first, so a stale ENOMEM cannot trigger the retry.
  errno = 0;
  if (read(buffer, 1, size, file) == size) return true;
  if (errno != ENOMEM) return false;
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  // The failed read may have moved the position and set the stream's flags, so both are reset
  // before the retry.
  std::clearerr(file);
  for (std::uint64_t done = 0; done < size;) {
    // The last block may be short. For example, a size of 0x1400001 gives two blocks of 0xA00000
    // and one of a single byte.
    std::size_t block = size - done < blockSize ? static_cast<std::size_t>(size - done) : blockSize;
    if (read(buffer + done, 1, block, file) != block) return false;
    done += block;
  }
  return true;
}

LoadedFile load_file(const char* path) {
  LoadedFile out;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) {
    Log(kLogError, "load_file: file open failed (rc=%ld)\n", static_cast<long>(errno));
    return out;
  }
  long size = -1;
  // The size stays -1 if the seek fails, and ftell's -1 is rejected below.
  if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
  if (size <= 0) {
    Log(kLogError, "load_file: file empty or negative size %ld\n", size);
    return out;
  }
  // Anything larger would not fit the eight hex digits of the download command.
  if (static_cast<std::uint64_t>(size) > kMaxImageSize) {
    Log(kLogError, "load_file: file too large %ld\n", size);
    return out;
  }
  // With nothrow, a failed allocation is logged and gives no data instead of throwing bad_alloc.
  std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
  if (!data) {
    Log(kLogError, "load_file: could not allocate %ld bytes\n", size);
    return out;
  }
  // Measuring the size left the position at the end, so the file is rewound before the read.
  if (std::fseek(file.get(), 0, SEEK_SET) != 0 ||
      !ReadWhole(file.get(), data.get(), static_cast<std::uint64_t>(size))) {
    Log(kLogError, "load_file: could not read %ld bytes from '%s'\n", size, path);
    return out;
  }
  out.data = std::move(data);
  out.size = static_cast<std::uint64_t>(size);
  return out;
}

}  // namespace quarrin
