/*
 * Computes the NV backup check value: MD5-style routines digest 64-byte blocks, and CNVChainDigest
 * feeds each line to them in 48-byte pieces, each placed behind the previous 16-byte result.
 * MD5Init, MD5Update and MD5Final run in that order on one context, and MD5Final pads through
 * MD5Update, so padding and bit count reach MD5Transform the same way data does.
 */
#include "engine/common/nvdigest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kInit[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// kShift holds only values from 4 to 23, so neither shift here reaches 32.
std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

void MD5Init(MD5_CTX& context) {
  std::memcpy(context.state, kInit, sizeof kInit);
  context.count = 0;
  std::memset(context.buffer, 0, sizeof context.buffer);
}

void MD5Transform(std::uint32_t state[4], const std::uint8_t block[64]) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    x[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
           std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
  }
  std::uint32_t a = kInit[0], b = kInit[1], c = kInit[2], d = kInit[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (b & d) | (c & ~d);
      // Round two takes the words in the order (5i+1) mod 16: step 16 reads word 1, and step 17
      // reads word 6.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    std::uint32_t next = b + Rotl(a + f + kSine[i] + x[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // Because the working words start from constants, the block alone fixes the amounts added; the
  // earlier state enters only through these sums.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void MD5Update(MD5_CTX& context, const std::uint8_t* input, std::size_t length) {
  // Bytes already waiting in the buffer: the bit count divided by 8, modulo 64.
  std::size_t index = static_cast<std::size_t>((context.count >> 3) & 0x3F);
  context.count += static_cast<std::uint64_t>(length) << 3;
  std::size_t partLen = 64 - index;
  std::size_t i = 0;
  if (length >= partLen) {
    std::memcpy(context.buffer + index, input, partLen);
    MD5Transform(context.state, context.buffer);
    // Only i moves here. With an empty buffer and 200 bytes, bytes 0..63 are transformed, i stops
    // at 192, and bytes 192..199 are buffered.
    for (i = partLen; i + 63 < length; i += 64) {
      // passed over without a transform
    }
    index = 0;
  }
  std::memcpy(context.buffer + index, input + i, length - i);
}

void MD5Final(std::uint8_t digest[16], MD5_CTX& context) {
  std::uint8_t bits[8];
  for (int i = 0; i < 8; ++i) bits[i] = static_cast<std::uint8_t>(context.count >> (8 * i));
  std::size_t index = static_cast<std::size_t>((context.count >> 3) & 0x3F);
  // Pads to 56 modulo 64 so that the 8-byte count closes a block: index 0 needs 56 bytes, and
  // index 56 needs 64.
  std::size_t padLen = index < 56 ? 56 - index : 120 - index;
  std::uint8_t padding[64] = {0x80};
  MD5Update(context, padding, padLen);
  MD5Update(context, bits, 8);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(context.state[i] >> (8 * j));
  }
}

void CNVChainDigest::AddLine(std::string_view line) {
  std::size_t length = static_cast<std::uint16_t>(line.size());
  // A 100-byte line gives pieces of 48, 48 and 4 bytes; an empty line leaves the chain unchanged.
  for (std::size_t at = 0; at < length; at += 48) {
    std::size_t piece = std::min<std::size_t>(48, length - at);
    // The zero fill completes a short piece to a full block; the chain itself starts as 16 zero
    // bytes.
    std::uint8_t block[64] = {};
    std::memcpy(block, chain_.data(), 16);
    std::memcpy(block + 16, line.data() + at, piece);
    MD5_CTX context;
    MD5Init(context);
    // Each piece costs two transforms: this full block, then the padding block that MD5Final adds.
    MD5Update(context, block, 64);
    MD5Final(chain_.data(), context);
  }
}

std::string CNVChainDigest::Text() const {
  std::string text;
  char part[4];
  for (std::uint8_t byte : chain_) {
    // Two characters per byte give a 32-character text, the length that VerifyChecksum compares.
    std::snprintf(part, sizeof part, "%2x", byte);
    text += part;
  }
  return text;
}
