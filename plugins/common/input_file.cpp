/*
 * Wraps a POSIX descriptor opened read-only. The size is taken by fstat at Open, and Close resets
 * both the descriptor and the size, so after a failed Open the object reads as closed with length
 * 0.
 */
#include "plugins/common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace plugins {

bool InputFile::Open(const std::string& path) {
  // A file opened earlier is closed even when this open fails.
  Close();
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Directories, devices and other non-regular files are refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

std::size_t InputFile::Read(BYTE* destination, std::size_t count) {
  if (fd_ < 0 || !destination) return 0;
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd_, destination + done, count - done);
    // A read interrupted by a signal is repeated. End of file (0) or any other error stops with
    // the bytes read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool InputFile::Seek(std::uint64_t offset) {
  // Offsets above INT64_MAX would turn negative as off_t.
  if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool InputFile::Skip(std::uint64_t count) {
  if (fd_ < 0 || count > static_cast<std::uint64_t>(INT64_MAX)) return false;
  off_t at = ::lseek(fd_, 0, SEEK_CUR);
  // Refuses a move whose target position would overflow off_t.
  if (at < 0 || count > static_cast<std::uint64_t>(INT64_MAX - at)) return false;
  return ::lseek(fd_, at + static_cast<off_t>(count), SEEK_SET) >= 0;
}

}  // namespace plugins
