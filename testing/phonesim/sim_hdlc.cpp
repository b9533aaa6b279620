/*
 * Turns a received byte stream into frames, and payloads into wire frames. Deframer keeps the
 * unfinished frame and any pending escape between Feed calls, so a frame split over several reads
 * still comes out whole. Frame does the reverse: it appends the CRC, low byte first, and escapes
 * it along with the payload.
 */
#include "testing/phonesim/sim_hdlc.h"

#include "testing/phonesim/sim_crc.h"

namespace phonesim {

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

void Deframer::Feed(const std::uint8_t* data, std::size_t length, std::vector<InFrame>& out) {
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t b = data[i];
    if (b == 0x7E) {
      if (!current_.empty()) {
        InFrame f;
        f.raw = current_;
        // A frame of fewer than two bytes keeps its raw bytes but has no payload and a failed CRC.
        if (current_.size() >= 2) {
          std::uint16_t want = FrameCheck(current_.data(), current_.size() - 2);
          std::uint16_t got = static_cast<std::uint16_t>(current_[current_.size() - 2] |
                                                         (current_[current_.size() - 1] << 8));
          f.crcOk = want == got;
          f.payload.assign(current_.begin(), current_.end() - 2);
        }
        out.push_back(std::move(f));
      }
      current_.clear();
      // An escape byte right before a flag is dropped along with the frame.
      escaped_ = false;
      continue;
    }
    if (escaped_) {
      current_.push_back(b ^ 0x20);
      escaped_ = false;
    } else if (b == 0x7D) {
      escaped_ = true;
    } else {
      current_.push_back(b);
    }
  }
}

Bytes Frame(const Bytes& payload, FrameOptions options) {
  Bytes body = payload;
  std::uint16_t crc = FrameCheck(body.data(), body.size());
  // The XOR mask makes the sent CRC disagree with the payload, so the host receives a bad frame.
  if (options.corruptCrc) crc ^= 0x5A5A;
  body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  body.push_back(static_cast<std::uint8_t>(crc >> 8));
  Bytes out;
  if (options.openingFlag) out.push_back(0x7E);
  for (std::uint8_t b : body) {
    // Example: a payload byte 0x7E goes out as 0x7D 0x5E, and CRC bytes are escaped the same way.
    if (b == 0x7E || b == 0x7D) {
      out.push_back(0x7D);
      out.push_back(b ^ 0x20);
    } else {
      out.push_back(b);
    }
  }
  out.push_back(0x7E);
  return out;
}

}  // namespace phonesim
