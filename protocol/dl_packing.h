// Field by field packing of requests and reading of replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/wintypes.h"

namespace ferrel {

// Appends fields to a request buffer. A field that does not fit, or data
// that is missing, spoils the request: Ok() turns false and nothing more is
// written.
class RequestWriter {
 public:
  RequestWriter(BYTE* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  RequestWriter& Byte(BYTE value) { return Put(value, 1, true); }
  RequestWriter& U16BE(WORD value) { return Put(value, 2, true); }
  RequestWriter& U16LE(WORD value) { return Put(value, 2, false); }
  RequestWriter& U24BE(DWORD value) { return Put(value, 3, true); }
  RequestWriter& U32BE(DWORD value) { return Put(value, 4, true); }
  RequestWriter& U32LE(DWORD value) { return Put(value, 4, false); }
  RequestWriter& Data(const void* data, std::size_t length) {
    if (length == 0) return *this;
    if (data == nullptr || !Room(length)) return Spoil();
    std::memcpy(buffer_ + length_, data, length);
    length_ += length;
    return *this;
  }

  bool Ok() const { return ok_; }
  std::size_t Length() const { return length_; }

 private:
  bool Room(std::size_t n) const { return ok_ && n <= capacity_ - length_; }
  RequestWriter& Spoil() {
    ok_ = false;
    return *this;
  }
  RequestWriter& Put(DWORD value, int bytes, bool bigEndian) {
    if (!Room(static_cast<std::size_t>(bytes))) return Spoil();
    for (int i = 0; i < bytes; ++i) {
      int shift = 8 * (bigEndian ? bytes - 1 - i : i);
      buffer_[length_++] = static_cast<BYTE>(value >> shift);
    }
    return *this;
  }

  BYTE* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool ok_ = true;
};

// Reads fields of a reply of length bytes; bytes past its end read as zero.
class ReplyReader {
 public:
  ReplyReader(const BYTE* reply, std::size_t length) : reply_(reply), length_(length) {}

  std::size_t Length() const { return length_; }
  // True when count bytes from at lie within the reply.
  bool Holds(std::uint64_t at, std::uint64_t count) const { return at <= length_ && count <= length_ - at; }
  const BYTE* At(std::size_t at) const { return reply_ + at; }

  BYTE Byte(std::uint64_t at) const { return static_cast<BYTE>(Get(at, 1, true)); }
  WORD U16BE(std::uint64_t at) const { return static_cast<WORD>(Get(at, 2, true)); }
  WORD U16LE(std::uint64_t at) const { return static_cast<WORD>(Get(at, 2, false)); }
  DWORD U32BE(std::uint64_t at) const { return Get(at, 4, true); }
  DWORD U32LE(std::uint64_t at) const { return Get(at, 4, false); }

 private:
  DWORD Get(std::uint64_t at, int bytes, bool bigEndian) const {
    DWORD v = 0;
    for (int i = 0; i < bytes; ++i) {
      std::uint64_t pos = at + static_cast<std::uint64_t>(i);
      if (pos >= length_) continue;
      int shift = 8 * (bigEndian ? bytes - 1 - i : i);
      v |= static_cast<DWORD>(reply_[pos]) << shift;
    }
    return v;
  }

  const BYTE* reply_;
  std::size_t length_;
};

}  // namespace ferrel
