/*
 * Adds chunks to a running sum as little-endian words, and builds the 12-byte ISO trailer from an
 * image length and a sum.
 */
#include "plugins/lathen/word_sum.h"

namespace lathen {

void WordSum::Add(const BYTE* chunk, std::size_t length) {
  // The test i + 4 <= length stops before a short tail, so with length 7 only bytes 0 to 3 count;
  // 0xFFFFFFFF plus 2 wraps to 1.
  for (std::size_t i = 0; i + 4 <= length; i += 4)
    sum_ += static_cast<DWORD>(chunk[i]) | static_cast<DWORD>(chunk[i + 1]) << 8 |
            static_cast<DWORD>(chunk[i + 2]) << 16 | static_cast<DWORD>(chunk[i + 3]) << 24;
}

std::array<BYTE, 12> IsoTrailer(DWORD imageLength, DWORD wordSum) {
  return {'I',
          'S',
          'O',
          '_',
          static_cast<BYTE>(imageLength),
          static_cast<BYTE>(imageLength >> 8),
          static_cast<BYTE>(imageLength >> 16),
          static_cast<BYTE>(imageLength >> 24),
          static_cast<BYTE>(wordSum),
          static_cast<BYTE>(wordSum >> 8),
          0,
          0};
}

}  // namespace lathen
