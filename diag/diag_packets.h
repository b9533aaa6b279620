// The diagnostic commands on the wire: public DIAG command codes, fields
// little-endian, framed and checked like the download protocol. Requests
// are built into a buffer; replies (unframed, without their CRC) are
// checked and copied into the caller's records, never beyond them.
//
//   0x00 version, 0x01 ESN, 0x0C status, 0x0F log mask (u32),
//   0x1F message level (u16), 0x26 NV read / 0x27 NV write (the NV record),
//   0x29 mode change (u16), 0x3A switch to the downloader,
//   0x41 service programming code (6 characters; reply byte 1: 1 accepted),
//   0x51 feature query (reply: u16 size, then the table),
//   0x5D extended log mask (u16 length, the mask), 0x60 event report (u8),
//   0x7C extended build id,
//   0x4B subsystem command of ours: u8 0xFA, u16 command; 0x0001 the ISO
//   area (u8 flag, u32 start, u32 length, u32 write address), 0x0002 the
//   reboot into fastboot.
// Error replies: 0x13, 0x14, 0x15, 0x16, 0x18, 0x42, 0x47, followed by the
// request.
#pragma once

#include <cstddef>

#include "diag/dmss_types.h"

namespace halyon {

enum DiagCode : BYTE {
  DIAG_VERNO_F = 0x00,
  DIAG_ESN_F = 0x01,
  DIAG_STATUS_F = 0x0C,
  DIAG_LOGMASK_F = 0x0F,
  DIAG_MSG_LEVEL_F = 0x1F,
  DIAG_NV_READ_F = 0x26,
  DIAG_NV_WRITE_F = 0x27,
  DIAG_CONTROL_F = 0x29,
  DIAG_DLOAD_F = 0x3A,
  DIAG_SPC_F = 0x41,
  DIAG_SUBSYS_CMD_F = 0x4B,
  DIAG_FEATURE_QUERY_F = 0x51,
  DIAG_EXT_LOGMASK_F = 0x5D,
  DIAG_EVENT_REPORT_F = 0x60,
  DIAG_EXT_BUILD_ID_F = 0x7C,
};

constexpr BYTE kOurSubsystem = 0xFA;
constexpr WORD kSubsysIsoInfo = 0x0001;
constexpr WORD kSubsysFastboot = 0x0002;

// True for the codes of the phone's error replies.
bool IsErrorCode(BYTE code);
// True for the replies of a phone that already speaks the download protocol
// (the boot ROM's ACK 0x02 and NAK 0x03).
bool IsDownloadModeCode(BYTE code);

// A request: its bytes, built by one of the functions below.
struct Request {
  BYTE bytes[160];
  std::size_t length = 0;
};

Request CodeOnly(BYTE code);
Request LogMask(DWORD mask);
Request MessageLevel(WORD level);
Request NvPacket(BYTE code, const NV_S_TYPE& packet);
Request ModeChange(WORD mode);
Request Spc(const SPC_S_TYPE& spc);
Request EventReport(int enable);
Request Subsystem(WORD command);
// The extended log mask goes out as built in out (kept apart: it may be
// long). 0 when it does not fit capacity or the mask is null while length
// is not 0.
std::size_t PackLogMaskEx(const BYTE* mask, DWORD length, BYTE* out, std::size_t capacity);

// Reply parsers: the reply without its CRC, code byte first; the code has
// already been matched. A reply too short for what the caller relies on is
// DMSS_RET_BAD_REPLY.
DMSS_RET_E_TYPE ParseStatus(const BYTE* reply, std::size_t length, STATUS_S_TYPE& out);
DMSS_RET_E_TYPE ParseVersion(const BYTE* reply, std::size_t length, VERSION_NUMBER_S_TYPE& out);
DMSS_RET_E_TYPE ParseBuildId(const BYTE* reply, std::size_t length, BUILD_ID_S_TYPE& out);
DMSS_RET_E_TYPE ParseEsn(const BYTE* reply, std::size_t length, unsigned long& esn);
DMSS_RET_E_TYPE ParseFeatures(const BYTE* reply, std::size_t length, unsigned short* table, unsigned short words);
DMSS_RET_E_TYPE ParseIsoInfo(const BYTE* reply, std::size_t length, ISOPARTITIONINFO_S_TYPE& out);
// NV read: the answered packet, its status included; the item must match.
DMSS_RET_E_TYPE ParseNvRead(const BYTE* reply, std::size_t length, NV_S_TYPE& packet);
// NV write: written only when the item matches and the status is 0.
DMSS_RET_E_TYPE ParseNvWrite(const BYTE* reply, std::size_t length, WORD item);
DMSS_RET_E_TYPE ParseSpc(const BYTE* reply, std::size_t length);
// Echo replies: the code and the first count bytes of the request.
DMSS_RET_E_TYPE ParseEcho(const BYTE* reply, std::size_t length, const Request& request, std::size_t count);

}  // namespace halyon
