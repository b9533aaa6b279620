// Takes reply frames one by one out of what the frame link reads from the
// port. The phone may send frames of its own (reports) before a reply, and
// one read may hold several frames, or a frame and the start of the next;
// nothing that arrived is lost between the frames of one exchange.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"
#include "protocol/frame_link.h"

namespace halyon {

class FrameReader {
 public:
  explicit FrameReader(ferrel::FrameLink& link) : link_(link) {}

  // Forgets what was read (the port is purged before every request).
  void Clear() { rawLength_ = 0; }
  // The next frame, unpacked, its CRC last. False when none came within the
  // time-out (per character), on a stop, or on a port failure.
  bool Next(DWORD timeoutMs);
  const BYTE* Frame() const { return frame_; }
  std::size_t FrameLength() const { return frameLength_; }

 private:
  // Takes a complete frame out of the bytes read; false when there is none.
  bool TakeFrame();

  static constexpr std::size_t kSize = ferrel::FrameLink::kBufferSize;
  ferrel::FrameLink& link_;
  BYTE raw_[2 * kSize];  // what was read and not yet taken; room for one more read
  std::size_t rawLength_ = 0;
  BYTE frame_[kSize];
  std::size_t frameLength_ = 0;
};

}  // namespace halyon
