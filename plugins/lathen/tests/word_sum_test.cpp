/*
 * Checks WordSum against hand-worked sums and IsoTrailer against its exact twelve bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "plugins/lathen/word_sum.h"

namespace {

TEST(WordSum, AddsLittleEndianWordsAndLeavesAChunksTailOut) {
  struct Case {
    std::vector<std::vector<BYTE>> chunks;
    DWORD sum;
  } cases[] = {
      {{{1, 0, 0, 0, 0, 1, 0, 0}}, 0x101},
      {{{1, 0, 0, 0, 9, 9, 9}}, 1},                                // 3 bytes left over
      {{{0xFF, 0xFF, 0xFF, 0xFF}, {2, 0, 0, 0}}, 1},               // wraps
      {{{1, 0, 0, 0, 7}, {0, 0, 0, 1}}, 0x01000001},               // each chunk on its own
      {{{}}, 0},
  };
  for (const auto& c : cases) {
    lathen::WordSum sum;
    // Each case gets a fresh WordSum and its chunks are added in order, so a chunk's 1 to 3 tail
    // bytes are dropped rather than joined to the next chunk: the fourth case sums 1 and
    // 0x01000000.
    for (const auto& chunk : c.chunks) sum.Add(chunk.data(), chunk.size());
    EXPECT_EQ(sum.Value(), c.sum);
  }
}

TEST(WordSum, IsoTrailerCarriesLengthAndTheSumsLowHalf) {
  // 0x12345678 keeps only 0x5678, written 0x78 then 0x56; the length 10 is written as 10, 0, 0, 0.
  EXPECT_EQ(lathen::IsoTrailer(10, 0x12345678),
            (std::array<BYTE, 12>{'I', 'S', 'O', '_', 10, 0, 0, 0, 0x78, 0x56, 0, 0}));
  EXPECT_EQ(lathen::IsoTrailer(0x01020304, 0xFFFF),
            (std::array<BYTE, 12>{'I', 'S', 'O', '_', 4, 3, 2, 1, 0xFF, 0xFF, 0, 0}));
}

}  // namespace
