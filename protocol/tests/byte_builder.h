// Builds byte strings field by field for protocol tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ferrel_test {

using Bytes = std::vector<std::uint8_t>;

// Each call appends to one byte vector and returns the builder, so fields chain in wire order; the
// result converts to Bytes.
class B {
 public:
  // Only the low byte of v is kept.
  B& u8(unsigned v) { return put(v, 1, true); }
  B& be16(unsigned v) { return put(v, 2, true); }
  B& le16(unsigned v) { return put(v, 2, false); }
  B& be32(std::uint32_t v) { return put(v, 4, true); }
  B& le32(std::uint32_t v) { return put(v, 4, false); }
  B& str(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  B& fill(std::size_t n, std::uint8_t v) {
    bytes_.insert(bytes_.end(), n, v);
    return *this;
  }
  B& raw(const Bytes& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  operator Bytes() const { return bytes_; }
  const Bytes& bytes() const { return bytes_; }

 private:
  B& put(std::uint32_t v, int n, bool bigEndian) {
    // Takes the low n bytes of v, most significant first when bigEndian: be16(0x0102) appends 01
    // 02, le16(0x0102) appends 02 01.
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * (bigEndian ? n - 1 - i : i))));
    return *this;
  }
  Bytes bytes_;
};

}  // namespace ferrel_test
