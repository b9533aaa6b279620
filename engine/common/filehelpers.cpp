/*
 * Tests and measures files through descriptors from OpenForReading, which refuses folders, and
 * checks byte records for zero; each descriptor is closed before its function returns.
 */
#include "engine/common/filehelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens without blocking on a pipe or device; -1 when it cannot be opened or
// is a folder.
int OpenForReading(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool FileExists(const std::string& path) {
  int fd = OpenForReading(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::int64_t GetStreamFileSize(const std::string& path) {
  int fd = OpenForReading(path);
  if (fd < 0) return 0;
  off_t end = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
  // lseek returns -1 on a descriptor that cannot seek, and that case also gives 0.
  return end > 0 ? static_cast<std::int64_t>(end) : 0;
}

bool IsAllZero(const void* bytes, std::size_t count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < count; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}
