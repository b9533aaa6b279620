/*
 * Runs one exchange through three fixed buffers: SendRequest appends the CRC in place behind the
 * request, packs it into framed_ and writes it; ReceiveReply reads raw bytes into request_, which
 * it reuses, until FrameEndFinder sees a closing flag, then unpacks them into reply_. Each send
 * and receive first looks up the owner's stop event, and each wait can be cut short by it.
 */
#include "protocol/frame_link.h"

#include <algorithm>
#include <cstring>

#include "platform/event.h"
#include "platform/serialport.h"

namespace ferrel {

FrameLink::FrameLink(HANDLE& stopEvent) : stopEvent_(&stopEvent) { ClearBuffers(); }

void FrameLink::Attach(HANDLE port) { port_ = port; }

void FrameLink::Detach() {
  if (IsAttached()) plat::FlushPort(port_);
  port_ = INVALID_HANDLE_VALUE;
}

bool FrameLink::IsAttached() const { return !IsNullHandle(port_); }

void FrameLink::ClearBuffers() {
  std::memset(request_, 0, sizeof request_);
  std::memset(framed_, 0, sizeof framed_);
  std::memset(reply_, 0, sizeof reply_);
  replyLength_ = 0;
}

HANDLE FrameLink::CurrentStop() const {
  HANDLE stop = *stopEvent_;
  // A zero-time wait returning WAIT_FAILED marks a handle that is not a live event; a signaled
  // event still counts as live here.
  if (IsNullHandle(stop) || plat::WaitForSingleObject(stop, 0) == WAIT_FAILED) return nullptr;
  return stop;
}

FrameLink::SendResult FrameLink::SendRequest(std::size_t length, bool flagAfter64) {
  if (length > kMaxRequest) return SendResult::Refused;
  if (length == 0) return SendResult::Failed;
  AppendCRC(request_, length);
  std::size_t framed = 0;
  if (!PackCmd(request_, length + 2, framed_, framed)) return SendResult::Failed;
  // A framed length of 128 becomes 129, so the write does not end on a 64-byte boundary.
  if (flagAfter64 && framed % 64 == 0) framed_[framed++] = kFrameFlag;
  return SendData(framed_, framed) ? SendResult::Sent : SendResult::Failed;
}

FrameLink::SendResult FrameLink::SendRequest(const BYTE* payload, std::size_t length) {
  if (payload == nullptr || length > kMaxRequest) return SendResult::Refused;
  std::memmove(request_, payload, length);
  return SendRequest(length);
}

bool FrameLink::ReceiveReply(DWORD timeoutMs) {
  // This also wipes request_, since it doubles as the raw receive buffer.
  ClearBuffers();
  std::size_t raw = 0;
  if (!RecvData(request_, raw, timeoutMs)) return false;
  return UnpackCmd(request_, raw, reply_, replyLength_);
}

bool FrameLink::SendData(const BYTE* data, std::size_t length) {
  if (!IsAttached() || data == nullptr || length == 0) return false;
  HANDLE stop = CurrentStop();
  if (stop == nullptr) return false;
  if (!plat::PurgePort(port_)) return false;
  return plat::WritePort(port_, data, length, kWriteTimeoutMs, stop) == plat::IoResult::Ok;
}

bool FrameLink::RecvData(BYTE* destination, std::size_t& length, DWORD timeoutMs) {
  length = 0;
  if (!IsAttached() || destination == nullptr) return false;
  HANDLE stop = CurrentStop();
  if (stop == nullptr) return false;
  frameEnd_.Reset();
  for (;;) {
    std::size_t room = kBufferSize - length;
    if (room == 0) return false;  // a full buffer without a frame end
    long queued = plat::PortQueuedBytes(port_);
    if (queued < 0) return false;
    // Waits only while nothing is queued, so timeoutMs bounds each gap between bytes rather than
    // the whole reply.
    if (queued == 0 && plat::WaitPortInput(port_, timeoutMs, stop) != plat::IoResult::Ok) return false;
    long n = plat::ReadPort(port_, destination + length, room);
    if (n < 0) return false;
    if (n == 0) continue;
    const BYTE* chunk = destination + length;
    length += static_cast<std::size_t>(n);
    if (length >= 2 && frameEnd_.FindFlag(chunk, static_cast<std::size_t>(n))) return true;
  }
}

}  // namespace ferrel
