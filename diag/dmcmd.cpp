/*
 * Implements the diagnostic client. Each operation builds a request with the diag_packets helpers,
 * Load copies it into the frame link's buffer, and Exchange sends it and reads frames through the
 * reader until one carries the request's code. The matching parser then reads that frame through
 * Reply and ReplyLength. Failed reads the owner's stop-event variable through a pointer to tell a
 * stop from an I/O error.
 */
#include "diag/dmcmd.h"

#include <cstring>

#include "diag/diag_packets.h"
#include "diag/frame_reader.h"
#include "platform/event.h"
#include "protocol/frame_link.h"

using namespace halyon;

namespace {

// Wait for each character of a reply.
constexpr DWORD kReplyTimeoutMs = 1000;
// Frames that are not the reply (the phone's own reports, noise) are passed
// over up to this many.
constexpr int kReceivePasses = 10;

}  // namespace

// reader_ is built on *link_, so link_ must be declared, and thus built, before reader_.
CDMCmd::CDMCmd(HANDLE& stopEvent)
    : stopEvent_(&stopEvent),
      link_(std::make_unique<ferrel::FrameLink>(stopEvent)),
      reader_(std::make_unique<FrameReader>(*link_)) {}

CDMCmd::~CDMCmd() = default;

BOOL CDMCmd::Attach(HANDLE port) {
  link_->Attach(port);
  return TRUE;
}

BOOL CDMCmd::Detach() {
  link_->Detach();
  return TRUE;
}

const BYTE* CDMCmd::Reply() const { return reader_->Frame(); }
// Drops the 2 CRC bytes; Exchange returns success only for frames of at least 3 bytes, so a parsed
// reply has at least its code byte.
std::size_t CDMCmd::ReplyLength() const { return reader_->FrameLength() - 2; }

DMSS_RET_E_TYPE CDMCmd::Failed() const {
  // Read at call time, so an event the owner sets after construction counts; with a null handle
  // every failure is an I/O error.
  HANDLE stop = *stopEvent_;
  if (!IsNullHandle(stop) && plat::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) return DMSS_RET_STOPPED;
  return DMSS_RET_IO_ERROR;
}

DMSS_RET_E_TYPE CDMCmd::Exchange(std::size_t length, Accept accept) {
  if (!link_->IsAttached()) return DMSS_RET_IO_ERROR;
  // The code is taken from the buffer before the send, so replies can be matched against it.
  const BYTE code = link_->Request()[0];
  reader_->Clear();
  switch (link_->SendRequest(length)) {
    case ferrel::FrameLink::SendResult::Refused:
      return DMSS_RET_BAD_ARGUMENT;
    case ferrel::FrameLink::SendResult::Failed:
      return Failed();
    case ferrel::FrameLink::SendResult::Sent:
      break;
  }
  // At most ten frames, each waited for up to 1000 ms; a wait that ends without a frame ends the
  // exchange through Failed.
  for (int pass = 0; pass < kReceivePasses; ++pass) {
    if (!reader_->Next(kReplyTimeoutMs)) return Failed();
    // Two bytes or fewer hold only a CRC.
    if (reader_->FrameLength() < 3) continue;  // no code byte before the CRC
    const BYTE* reply = Reply();
    const bool crcOk = ferrel::CheckCRC(reply, reader_->FrameLength());
    // A frame with the request's code ends the exchange even when its CRC is bad; that case is
    // reported as a bad reply, not read past.
    if (reply[0] == code) return crcOk ? DMSS_RET_SUCCESS : DMSS_RET_BAD_REPLY;
    // Frames with a bad CRC and another code are passed over and use up one of the ten passes.
    if (!crcOk) continue;
    // An error reply names the request it answers, when it is long enough to.
    if (IsErrorCode(reply[0]) && (ReplyLength() < 2 || reply[1] == code)) return DMSS_RET_PHONE_ERROR;
    // Only SwitchToDownloader accepts these codes.
    if (accept == Accept::OrDownloadMode && IsDownloadModeCode(reply[0])) return DMSS_RET_DOWNLOAD_MODE;
  }
  // Every frame read was other traffic.
  return DMSS_RET_NO_REPLY;
}

namespace {

// Copies a built request into the link's buffer.
std::size_t Load(ferrel::FrameLink& link, const Request& request) {
  std::memcpy(link.Request(), request.bytes, request.length);
  return request.length;
}

}  // namespace

DMSS_RET_E_TYPE CDMCmd::ReadStatus(STATUS_S_TYPE& status) {
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, CodeOnly(DIAG_STATUS_F)));
  return r != DMSS_RET_SUCCESS ? r : ParseStatus(Reply(), ReplyLength(), status);
}

DMSS_RET_E_TYPE CDMCmd::ReadVersion(VERSION_NUMBER_S_TYPE& version) {
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, CodeOnly(DIAG_VERNO_F)));
  return r != DMSS_RET_SUCCESS ? r : ParseVersion(Reply(), ReplyLength(), version);
}

DMSS_RET_E_TYPE CDMCmd::ReadBuildID(BUILD_ID_S_TYPE& build) {
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, CodeOnly(DIAG_EXT_BUILD_ID_F)));
  return r != DMSS_RET_SUCCESS ? r : ParseBuildId(Reply(), ReplyLength(), build);
}

DMSS_RET_E_TYPE CDMCmd::ReadESN(unsigned long& esn) {
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, CodeOnly(DIAG_ESN_F)));
  return r != DMSS_RET_SUCCESS ? r : ParseEsn(Reply(), ReplyLength(), esn);
}

DMSS_RET_E_TYPE CDMCmd::QueryFeature(unsigned short* table, unsigned short words) {
  if (table == nullptr) return DMSS_RET_BAD_ARGUMENT;
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, CodeOnly(DIAG_FEATURE_QUERY_F)));
  return r != DMSS_RET_SUCCESS ? r : ParseFeatures(Reply(), ReplyLength(), table, words);
}

DMSS_RET_E_TYPE CDMCmd::ReadISOInfo(ISOPARTITIONINFO_S_TYPE& info) {
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, Subsystem(kSubsysIsoInfo)));
  return r != DMSS_RET_SUCCESS ? r : ParseIsoInfo(Reply(), ReplyLength(), info);
}

DMSS_RET_E_TYPE CDMCmd::ReadNV(NV_S_TYPE& packet) {
  // Also sets the caller's record; NvPacket overwrites byte 0 with the same code anyway.
  packet.cmd_code = DIAG_NV_READ_F;
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, NvPacket(DIAG_NV_READ_F, packet)));
  return r != DMSS_RET_SUCCESS ? r : ParseNvRead(Reply(), ReplyLength(), packet);
}

DMSS_RET_E_TYPE CDMCmd::WriteNV(NV_S_TYPE packet) {
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, NvPacket(DIAG_NV_WRITE_F, packet)));
  return r != DMSS_RET_SUCCESS ? r : ParseNvWrite(Reply(), ReplyLength(), packet.item);
}

DMSS_RET_E_TYPE CDMCmd::CheckSPC(SPC_S_TYPE spc) {
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, Spc(spc)));
  return r != DMSS_RET_SUCCESS ? r : ParseSpc(Reply(), ReplyLength());
}

DMSS_RET_E_TYPE CDMCmd::ChangeMode(MODE_CHANGE_E_TYPE mode) {
  Request request = ModeChange(static_cast<WORD>(mode));
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, request));
  // The reply must repeat all 3 request bytes, the code and the mode.
  return r != DMSS_RET_SUCCESS ? r : ParseEcho(Reply(), ReplyLength(), request, request.length);
}

DMSS_RET_E_TYPE CDMCmd::SwitchToDownloader() {
  // No reply body is parsed: success or DMSS_RET_DOWNLOAD_MODE is the whole answer.
  return Exchange(Load(*link_, CodeOnly(DIAG_DLOAD_F)), Accept::OrDownloadMode);
}

DMSS_RET_E_TYPE CDMCmd::SetLogMask(unsigned long mask) {
  return Exchange(Load(*link_, LogMask(static_cast<DWORD>(mask))));
}

DMSS_RET_E_TYPE CDMCmd::SetMessageLvl(unsigned short level) {
  return Exchange(Load(*link_, MessageLevel(level)));
}

DMSS_RET_E_TYPE CDMCmd::SetLogMaskEx(unsigned char* mask, unsigned long length) {
  // Rejected before the narrowing cast to DWORD; PackLogMaskEx then also reserves the 3 header
  // bytes within the buffer.
  if (length > ferrel::FrameLink::kMaxRequest) return DMSS_RET_BAD_ARGUMENT;
  std::size_t n = PackLogMaskEx(mask, static_cast<DWORD>(length), link_->Request(), ferrel::FrameLink::kMaxRequest);
  if (n == 0) return DMSS_RET_BAD_ARGUMENT;
  // Packed straight into the link's buffer, so Load is not used.
  return Exchange(n);
}

DMSS_RET_E_TYPE CDMCmd::SetEventReport(int enable) {
  return Exchange(Load(*link_, EventReport(enable)));
}

// The result is a DMSS_RET_E_TYPE value returned as int; 0 needs the reply to repeat the 4-byte
// request.
int CDMCmd::EnterToFastboot() {
  Request request = Subsystem(kSubsysFastboot);
  DMSS_RET_E_TYPE r = Exchange(Load(*link_, request));
  return r != DMSS_RET_SUCCESS ? r : ParseEcho(Reply(), ReplyLength(), request, request.length);
}
