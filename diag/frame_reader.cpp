#include "diag/frame_reader.h"

#include <algorithm>
#include <cstring>

namespace halyon {

bool FrameReader::TakeFrame() {
  const BYTE* end = raw_ + rawLength_;
  const BYTE* start = std::find_if(static_cast<const BYTE*>(raw_), end, [](BYTE b) { return b != ferrel::kFrameFlag; });
  const BYTE* close = std::find(start, end, ferrel::kFrameFlag);
  if (close == end) {
    // No complete frame: keep what may be the start of one.
    rawLength_ = static_cast<std::size_t>(end - start);
    std::memmove(raw_, start, rawLength_);
    return false;
  }
  std::size_t length = static_cast<std::size_t>(close - start);
  std::memset(frame_, 0, sizeof frame_);
  if (!ferrel::UnpackCmd(start, length, frame_, frameLength_)) frameLength_ = 0;
  rawLength_ = static_cast<std::size_t>(end - close - 1);
  std::memmove(raw_, close + 1, rawLength_);
  return true;
}

bool FrameReader::Next(DWORD timeoutMs) {
  for (;;) {
    if (TakeFrame()) return true;
    if (rawLength_ >= kSize) {
      rawLength_ = 0;  // a frame longer than any reply
      return false;
    }
    std::size_t read = 0;
    bool ok = link_.RecvData(raw_ + rawLength_, read, timeoutMs);
    rawLength_ += read;
    // The link may have taken a closing flag for an opening one when the
    // start of the frame came with an earlier read: what arrived still counts.
    if (!ok) return read > 0 && TakeFrame();
  }
}

}  // namespace halyon
