/*
 * Carries out the framing described in frame.h: PackCmd escapes between two flags, UnpackCmd
 * undoes it for the first frame, AppendCRC and CheckCRC write and test the trailing CRC low byte
 * first, and FrameEndFinder remembers across chunks whether a frame has begun.
 */
#include "protocol/frame.h"

#include "protocol/crc16.h"

namespace ferrel {

void AppendCRC(BYTE* data, std::size_t length) {
  std::uint16_t crc = CalcCRC16(data, length);
  data[length] = static_cast<BYTE>(crc & 0xFF);
  data[length + 1] = static_cast<BYTE>(crc >> 8);
}

bool CheckCRC(const BYTE* frame, std::size_t length) {
  if (frame == nullptr || length < 2) return false;
  // Low byte first on the wire, so the last byte is the high one: the ACK 02 6A D3 reads as
  // 0xD36A.
  std::uint16_t got = static_cast<std::uint16_t>(frame[length - 2] | (frame[length - 1] << 8));
  return CalcCRC16(frame, length - 2) == got;
}

bool PackCmd(const BYTE* src, std::size_t length, BYTE* dst, std::size_t& framedLength) {
  framedLength = 0;
  if (src == nullptr || dst == nullptr || length == 0) return false;
  std::size_t out = 0;
  dst[out++] = kFrameFlag;
  for (std::size_t i = 0; i < length; ++i) {
    BYTE b = src[i];
    if (b == kFrameFlag || b == kFrameEscape) {
      dst[out++] = kFrameEscape;
      dst[out++] = static_cast<BYTE>(b ^ kFrameEscapeXor);
    } else {
      dst[out++] = b;
    }
  }
  dst[out++] = kFrameFlag;
  framedLength = out;
  return true;
}

bool UnpackCmd(const BYTE* src, std::size_t length, BYTE* dst, std::size_t& unpackedLength) {
  unpackedLength = 0;
  if (src == nullptr || dst == nullptr || length == 0) return false;
  std::size_t i = 0;
  while (i + 1 < length && src[i] == kFrameFlag) ++i;
  std::size_t out = 0;
  // Ends at the first flag after the content, so any later frame in the same bytes is left out.
  for (; i < length && src[i] != kFrameFlag; ++i) {
    if (src[i] == kFrameEscape) {
      // An escape with nothing behind it in the frame is dropped.
      if (++i == length || src[i] == kFrameFlag) break;
      dst[out++] = static_cast<BYTE>(src[i] ^ kFrameEscapeXor);
    } else {
      dst[out++] = src[i];
    }
  }
  unpackedLength = out;
  return true;
}

bool FrameEndFinder::FindFlag(const BYTE* chunk, std::size_t length, BYTE flag) {
  if (chunk == nullptr || length == 0) return false;
  // A chunk that starts with content shows the frame has begun, so a flag at the start of a later
  // chunk closes it.
  if (chunk[0] != flag) opened_ = true;
  for (std::size_t i = 0; i < length; ++i) {
    if (chunk[i] != flag) continue;
    if (i == 0 && !opened_) {
      opened_ = true;  // the opening flag
      continue;
    }
    return true;
  }
  return false;
}

}  // namespace ferrel
