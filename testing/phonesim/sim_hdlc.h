// The simulated phone's side of the HDLC-like framing: 0x7E flags, 0x7D
// escapes (byte XOR 0x20), a CRC-16/X.25 low byte first before the closing
// flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace phonesim {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& s);

// A received frame: its payload without the CRC, and whether the CRC held.
struct InFrame {
  Bytes payload;
  bool crcOk = false;
  Bytes raw;  // the unescaped bytes including the CRC
};

// Cuts a byte stream into frames. Bytes between flags form a frame; empty
// frames (flag after flag) are skipped.
class Deframer {
 public:
  void Feed(const std::uint8_t* data, std::size_t length, std::vector<InFrame>& out);

 private:
  Bytes current_;
  bool escaped_ = false;
};

struct FrameOptions {
  bool openingFlag = true;
  bool corruptCrc = false;
};

// Payload + CRC, escaped, closed with a flag (and opened with one unless
// options say otherwise).
Bytes Frame(const Bytes& payload, FrameOptions options = {});

}  // namespace phonesim
