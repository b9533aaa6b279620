// The image checksum of NOR downloads: a running 32-bit sum (wrapping) of
// the image's bytes read as little-endian words, chunk by chunk; a chunk's
// last 1 to 3 bytes that do not fill a word are not added. And the 12-byte
// trailer that marks a written ISO area.
#pragma once

#include <array>
#include <cstddef>

#include "platform/wintypes.h"

namespace lathen {

class WordSum {
 public:
  void Add(const BYTE* chunk, std::size_t length);
  DWORD Value() const { return sum_; }

 private:
  DWORD sum_ = 0;
};

// "ISO_", the image length (u32 little-endian), the low 16 bits of the word
// sum (little-endian), two zero bytes.
std::array<BYTE, 12> IsoTrailer(DWORD imageLength, DWORD wordSum);

}  // namespace lathen
