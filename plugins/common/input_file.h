// An image or loader file opened for reading; the file is never written and
// other readers and writers are not locked out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace plugins {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile() { Close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens a regular file; false for an empty path or a file that cannot be
  // opened. The length is taken at the open.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  DWORD Length() const { return static_cast<DWORD>(size_); }
  // The length in full, for files of 4 GiB and more.
  std::uint64_t Size() const { return size_; }
  // Reads up to count bytes from the current position; fewer only at the
  // end of the file or on a read error. 0 at the end.
  std::size_t Read(BYTE* destination, std::size_t count);
  // Moves to offset bytes from the start, or count bytes on from the
  // current position; false when the file is not open or the position
  // cannot be set. A position past the end reads nothing.
  bool Seek(std::uint64_t offset);
  bool Skip(std::uint64_t count);

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace plugins
