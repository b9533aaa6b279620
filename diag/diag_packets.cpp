/*
 * Builds diagnostic requests as little-endian bytes and checks reply payloads. Each request starts
 * with CodeOnly's code byte, and the Put helpers append fields while advancing length. Each parser
 * first checks that the reply is long enough, and for some replies that echoed fields match,
 * before reading it. Records are filled through CopyBounded, which zeroes them first, so a short
 * but valid reply leaves the later fields at zero.
 */
#include "diag/diag_packets.h"

#include <algorithm>
#include <cstring>

namespace halyon {
namespace {

// Writes at length and advances it; the longest request built this way is 7 bytes, within the
// 160-byte array.
void Put(Request& r, BYTE b) { r.bytes[r.length++] = b; }
// Low byte first: 0x1234 goes out as 34 12.
void Put16(Request& r, WORD v) {
  Put(r, static_cast<BYTE>(v));
  Put(r, static_cast<BYTE>(v >> 8));
}
void Put32(Request& r, DWORD v) {
  for (int i = 0; i < 4; ++i) Put(r, static_cast<BYTE>(v >> (8 * i)));
}
WORD Get16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
DWORD Get32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// Copies the reply into a record: as much as both hold, the rest zero.
template <typename Record>
void CopyBounded(const BYTE* reply, std::size_t length, Record& out) {
  // Zeroed first, so a 40-byte status reply fills 40 bytes and leaves the last 8 as zero.
  std::memset(&out, 0, sizeof out);
  std::memcpy(&out, reply, std::min(length, sizeof out));
}

}  // namespace

bool IsErrorCode(BYTE code) {
  switch (code) {
    case 0x13:  // unknown command
    case 0x14:  // bad parameter
    case 0x15:  // bad length
    case 0x16:  // bad device
    case 0x18:  // not allowed in this mode
    case 0x42:  // locked by the service programming code
    case 0x47:  // locked by the security mode
      return true;
    default:
      return false;
  }
}

bool IsDownloadModeCode(BYTE code) { return code == 0x02 || code == 0x03; }

Request CodeOnly(BYTE code) {
  Request r;
  Put(r, code);
  return r;
}

Request LogMask(DWORD mask) {
  Request r = CodeOnly(DIAG_LOGMASK_F);
  Put32(r, mask);
  return r;
}

Request MessageLevel(WORD level) {
  Request r = CodeOnly(DIAG_MSG_LEVEL_F);
  Put16(r, level);
  return r;
}

// Byte 0 is overwritten with code, so whatever the caller put in cmd_code is not sent; the length
// is always the full 133-byte record.
Request NvPacket(BYTE code, const NV_S_TYPE& packet) {
  Request r;
  std::memcpy(r.bytes, &packet, sizeof packet);
  r.bytes[0] = code;
  r.length = sizeof packet;
  return r;
}

Request ModeChange(WORD mode) {
  Request r = CodeOnly(DIAG_CONTROL_F);
  Put16(r, mode);
  return r;
}

Request Spc(const SPC_S_TYPE& spc) {
  Request r = CodeOnly(DIAG_SPC_F);
  // All six characters are sent as they stand, with no terminator; the record's own cmd_code is
  // not sent.
  for (char c : spc.sec_code) Put(r, static_cast<BYTE>(c));
  return r;
}

Request EventReport(int enable) {
  Request r = CodeOnly(DIAG_EVENT_REPORT_F);
  // Any nonzero value sends 1.
  Put(r, enable ? 1 : 0);
  return r;
}

Request Subsystem(WORD command) {
  Request r = CodeOnly(DIAG_SUBSYS_CMD_F);
  // Subsystem(kSubsysIsoInfo) gives 4B FA 01 00.
  Put(r, kOurSubsystem);
  Put16(r, command);
  return r;
}

std::size_t PackLogMaskEx(const BYTE* mask, DWORD length, BYTE* out, std::size_t capacity) {
  // capacity < 3 is tested before capacity - 3, so the subtraction cannot wrap; with capacity 10
  // the longest mask is 7 bytes and the result is 10.
  if ((mask == nullptr && length != 0) || length > 0xFFFF || capacity < 3 || length > capacity - 3) return 0;
  out[0] = DIAG_EXT_LOGMASK_F;
  out[1] = static_cast<BYTE>(length);
  out[2] = static_cast<BYTE>(length >> 8);
  if (length) std::memcpy(out + 3, mask, length);
  return 3 + length;
}

DMSS_RET_E_TYPE ParseStatus(const BYTE* reply, std::size_t length, STATUS_S_TYPE& out) {
  // Must reach through mode (offset 32, 2 bytes), because IsOfflineMode reads it.
  if (length < offsetof(STATUS_S_TYPE, mode) + 2) return DMSS_RET_BAD_REPLY;
  CopyBounded(reply, length, out);
  return DMSS_RET_SUCCESS;
}

DMSS_RET_E_TYPE ParseVersion(const BYTE* reply, std::size_t length, VERSION_NUMBER_S_TYPE& out) {
  // 50 bytes reach through mob_model; later fields may be missing and stay zero.
  if (length < offsetof(VERSION_NUMBER_S_TYPE, mob_model) + 1) return DMSS_RET_BAD_REPLY;
  CopyBounded(reply, length, out);
  return DMSS_RET_SUCCESS;
}

DMSS_RET_E_TYPE ParseBuildId(const BYTE* reply, std::size_t length, BUILD_ID_S_TYPE& out) {
  // Only the 12-byte header is needed; an absent build text is left as zeros.
  if (length < offsetof(BUILD_ID_S_TYPE, build_id)) return DMSS_RET_BAD_REPLY;
  CopyBounded(reply, length, out);
  return DMSS_RET_SUCCESS;
}

DMSS_RET_E_TYPE ParseEsn(const BYTE* reply, std::size_t length, unsigned long& esn) {
  if (length < 5) return DMSS_RET_BAD_REPLY;
  esn = Get32(reply + 1);
  return DMSS_RET_SUCCESS;
}

DMSS_RET_E_TYPE ParseFeatures(const BYTE* reply, std::size_t length, unsigned short* table, unsigned short words) {
  if (table == nullptr) return DMSS_RET_BAD_ARGUMENT;
  if (length < 3) return DMSS_RET_BAD_REPLY;
  // The table follows the code byte: an 11-byte reply with words 4 copies 8 bytes, and the rest of
  // the table is zeroed first.
  std::size_t bytes = std::min<std::size_t>(length - 1, std::size_t(words) * 2);
  std::memset(table, 0, std::size_t(words) * 2);
  std::memcpy(table, reply + 1, bytes);
  return DMSS_RET_SUCCESS;
}

DMSS_RET_E_TYPE ParseIsoInfo(const BYTE* reply, std::size_t length, ISOPARTITIONINFO_S_TYPE& out) {
  // The fields start after the code, subsystem and 2-byte command, so they are read one by one at
  // offsets shifted by 4 rather than copied as a record; 17 bytes are needed.
  if (length < 4 + sizeof out || reply[1] != kOurSubsystem || Get16(reply + 2) != kSubsysIsoInfo)
    return DMSS_RET_BAD_REPLY;
  out.flag = reply[4];
  out.start = Get32(reply + 5);
  out.length = Get32(reply + 9);
  out.writeAddr = Get32(reply + 13);
  return DMSS_RET_SUCCESS;
}

DMSS_RET_E_TYPE ParseNvRead(const BYTE* reply, std::size_t length, NV_S_TYPE& packet) {
  // packet.item still holds the requested item here, because the reply is copied in only after the
  // check.
  if (length < sizeof packet || Get16(reply + 1) != packet.item) return DMSS_RET_BAD_REPLY;
  CopyBounded(reply, length, packet);
  return DMSS_RET_SUCCESS;
}

DMSS_RET_E_TYPE ParseNvWrite(const BYTE* reply, std::size_t length, WORD item) {
  if (length < sizeof(NV_S_TYPE) || Get16(reply + 1) != item) return DMSS_RET_BAD_REPLY;
  // A status other than 0 at offset 131 is a refusal.
  return Get16(reply + offsetof(NV_S_TYPE, nv_stat)) == 0 ? DMSS_RET_SUCCESS : DMSS_RET_REFUSED;
}

DMSS_RET_E_TYPE ParseSpc(const BYTE* reply, std::size_t length) {
  if (length < 2) return DMSS_RET_BAD_REPLY;
  return reply[1] == 1 ? DMSS_RET_SUCCESS : DMSS_RET_REFUSED;
}

DMSS_RET_E_TYPE ParseEcho(const BYTE* reply, std::size_t length, const Request& request, std::size_t count) {
  // The reply must repeat the first count bytes of the request exactly.
  if (length < count || std::memcmp(reply, request.bytes, count) != 0) return DMSS_RET_BAD_REPLY;
  return DMSS_RET_SUCCESS;
}

}  // namespace halyon
