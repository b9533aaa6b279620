// The HDLC-like framing of the download and diagnostic protocols.
//
// A message is its code byte, its fields and data, then the CRC-16/X.25 of
// all of that, low byte first. On the line it is opened and closed by the
// flag 0x7E; a 0x7E or 0x7D inside is sent as 0x7D followed by the byte
// XOR 0x20. Nothing else is escaped.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

namespace ferrel {

constexpr BYTE kFrameFlag = 0x7E;
constexpr BYTE kFrameEscape = 0x7D;
constexpr BYTE kFrameEscapeXor = 0x20;

// The worst case of framing: every byte escaped, plus both flags.
constexpr std::size_t FramedCapacity(std::size_t length) { return 2 * length + 2; }

// Writes the CRC of data's first length bytes behind them (two bytes, low
// byte first); data must have room for them.
void AppendCRC(BYTE* data, std::size_t length);

// True when the last two bytes are the CRC of the ones before them
// (false for fewer than two bytes).
bool CheckCRC(const BYTE* frame, std::size_t length);

// Frames length bytes of src into dst, which holds FramedCapacity(length)
// bytes. Fails for a null pointer or a length of 0.
bool PackCmd(const BYTE* src, std::size_t length, BYTE* dst, std::size_t& framedLength);

// Takes the first frame out of length received bytes: leading flags are
// skipped (never the last byte), the frame runs up to the next flag or the
// end, escapes are undone. A 0x7D at the end of the frame has nothing to
// escape and is dropped. dst holds at least length bytes. Fails for a null
// pointer or a length of 0 (unpackedLength is then 0).
bool UnpackCmd(const BYTE* src, std::size_t length, BYTE* dst, std::size_t& unpackedLength);

// Tells, chunk by chunk as they are read, when a reply frame has ended. A
// reply may come with or without its opening flag: a flag at the very start
// of a chunk, before anything else of the frame was seen, opens the frame;
// any other flag closes it.
class FrameEndFinder {
 public:
  void Reset() { opened_ = false; }
  // True when the chunk closes the frame.
  bool FindFlag(const BYTE* chunk, std::size_t length, BYTE flag = kFrameFlag);

 private:
  bool opened_ = false;
};

}  // namespace ferrel
