// One framed exchange at a time over a serial port that someone else opened:
// a request goes out framed, one reply frame comes back. The download
// client CDLCmd and the diagnostic-command client both talk through it.
//
// Every wait watches the owner's stop event, read through the owner's
// variable at the start of every send and receive, so the owner may create
// or replace its event at any time; a wait on a handle that is not a live
// event fails. Time-outs go through the timing service (platform/timing.h).
// The link owns no handle and starts nothing that outlives a call.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"
#include "protocol/frame.h"

namespace ferrel {

class FrameLink {
 public:
  // The request limit (code, fields, data and CRC) and the most a reply may
  // take on the line before its closing flag.
  static constexpr std::size_t kBufferSize = 24576;
  static constexpr std::size_t kFramedSize = FramedCapacity(kBufferSize);
  // The deadline of every write.
  static constexpr DWORD kWriteTimeoutMs = 3000;

  explicit FrameLink(HANDLE& stopEvent);
  FrameLink(const FrameLink&) = delete;
  FrameLink& operator=(const FrameLink&) = delete;

  // Attach stores the handle; Detach waits until what was written has left
  // the port, then forgets it. Neither opens nor closes the port.
  void Attach(HANDLE port);
  void Detach();
  bool IsAttached() const;

  // Clears every buffer to zero.
  void ClearBuffers();

  // The owner's variable that holds its stop event.
  HANDLE& StopEventRef() const { return *stopEvent_; }

  // The request is built here, without its CRC: at most kBufferSize - 2 bytes.
  BYTE* Request() { return request_; }
  static constexpr std::size_t kMaxRequest = kBufferSize - 2;

  // Refused: nothing was written, because the request does not fit the
  // request limit or a payload pointer is null. Failed: SendData failed.
  enum class SendResult { Sent, Refused, Failed };
  // Appends the CRC to the first length bytes of the request buffer, frames
  // them and sends them (SendData). With flagAfter64, a framed request whose
  // length is a multiple of 64 is followed by one more flag byte.
  SendResult SendRequest(std::size_t length, bool flagAfter64 = false);
  // The same for a payload held elsewhere (copied into the request buffer).
  SendResult SendRequest(const BYTE* payload, std::size_t length);

  // One receive pass: clears the buffers, gathers bytes until a read closes a
  // frame (RecvData) and unpacks the first frame into the reply buffer. False
  // when the receive failed.
  bool ReceiveReply(DWORD timeoutMs);
  // The unpacked reply with its CRC, code byte first; the buffer behind it is
  // zero up to kBufferSize.
  const BYTE* Reply() const { return reply_; }
  std::size_t ReplyLength() const { return replyLength_; }
  bool ReplyCrcOk() const { return CheckCRC(reply_, replyLength_); }

  // Purges both directions of the port, then writes the bytes within
  // kWriteTimeoutMs. False when detached, for no data, on a stop, a time-out
  // or a port failure.
  bool SendData(const BYTE* data, std::size_t length);
  // Reads into destination (kBufferSize bytes) until a read holds the end of
  // a frame; every wait for a character lasts at most timeoutMs. False on a
  // time-out, a stop, a port failure, or kBufferSize bytes without a frame end.
  bool RecvData(BYTE* destination, std::size_t& length, DWORD timeoutMs);

 private:
  // The stop event in force now; null when it is not a live event.
  HANDLE CurrentStop() const;

  HANDLE* stopEvent_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
  FrameEndFinder frameEnd_;
  std::size_t replyLength_ = 0;
  BYTE request_[kBufferSize];  // the request; while receiving, the raw bytes
  BYTE framed_[kFramedSize + 1];
  BYTE reply_[kBufferSize];
};

}  // namespace ferrel
