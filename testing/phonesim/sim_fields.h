// The simulated phone's reading of request fields and writing of reply
// fields, in either byte order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "testing/phonesim/sim_hdlc.h"

namespace phonesim {

// Reads a request's fields from byte 1 on (after the code). A read past the
// end yields zeros and marks the request short.
class Fields {
 public:
  explicit Fields(const Bytes& request) : bytes_(request) {}

  std::uint32_t Be(int n) { return Take(n, true); }
  std::uint32_t Le(int n) { return Take(n, false); }
  Bytes Rest() {
    Bytes out(bytes_.begin() + static_cast<long>(std::min(at_, bytes_.size())), bytes_.end());
    at_ = bytes_.size();
    return out;
  }
  std::size_t Left() const { return at_ < bytes_.size() ? bytes_.size() - at_ : 0; }
  bool Short() const { return short_; }

 private:
  std::uint32_t Take(int n, bool bigEndian) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      std::uint32_t b = at_ < bytes_.size() ? bytes_[at_] : 0;
      if (at_ >= bytes_.size()) short_ = true;
      ++at_;
      v |= b << (8 * (bigEndian ? n - 1 - i : i));
    }
    return v;
  }

  const Bytes& bytes_;
  std::size_t at_ = 1;
  bool short_ = false;
};

inline void PutBe(Bytes& out, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutLe(Bytes& out, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutText(Bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace phonesim
