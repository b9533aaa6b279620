// The check value of an NV backup file: a digest chained over the file's
// lines. Stored backups depend on every detail below, the two departures of
// the digest routines from the textbook MD5 included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct MD5_CTX {
  std::uint32_t state[4];
  std::uint64_t count;  // bits fed so far
  std::uint8_t buffer[64];
};

// State A..D = 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476; count 0.
void MD5Init(MD5_CTX& context);
// The 64 MD5 steps over one block, with the working words started from the
// four initial constants rather than from the state; the results are added
// into the state.
void MD5Transform(std::uint32_t state[4], const std::uint8_t block[64]);
// Buffers the bytes; when they complete a block it is transformed, and any
// further complete blocks of the same call are passed over untransformed.
void MD5Update(MD5_CTX& context, const std::uint8_t* input, std::size_t length);
// Pads (0x80, zeros to 56 modulo 64, the bit count little-endian) through
// MD5Update; the digest is the state, stored little-endian.
void MD5Final(std::uint8_t digest[16], MD5_CTX& context);

class CNVChainDigest {
 public:
  using Value = std::array<std::uint8_t, 16>;

  // Feeds one line without its line end: pieces of 48 bytes of its first
  // (length mod 65536) bytes, each digested behind the chain value.
  void AddLine(std::string_view line);
  const Value& GetValue() const { return chain_; }
  // Each byte as "%2x": lower-case hexadecimal, blank-padded.
  std::string Text() const;

 private:
  Value chain_{};
};
