// The boot ROM's and the RAM loader's commands.
#include <algorithm>
#include <cstring>

#include "protocol/dl_packing.h"
#include "protocol/dl_parse.h"
#include "protocol/dlcmd.h"

namespace {

// Reply codes shared by the commands below. Most commands wait for kAck, and kNak makes Exchange
// return 5.
constexpr BYTE kAck = 0x02;
constexpr BYTE kNak = 0x03;
constexpr BYTE kError = 0x0D;

}  // namespace

// A request that does not fit the link's request limit, or that has a null data pointer with a
// nonzero length, spoils the writer. Exchange then returns 6 without sending anything.
DL_RET_E_TYPE CDLCmd::DLWrite(DWORD address, WORD length, const BYTE* data) {
  ferrel::RequestWriter request = Begin();
  // The boot ROM takes a 20-bit address in three bytes.
  request.Byte(0x01).U24BE(address & 0xFFFFF).U16BE(length).Data(data, length);
  return Exchange(request, {kAck, kNak});
}

DL_RET_E_TYPE CDLCmd::DLErase(DWORD address, DWORD length) {
  ferrel::RequestWriter request = Begin();
  // For example, address 0x12345678 goes out as 04 56 78. Lengths of 16 MiB or more lose their
  // high bits.
  request.Byte(0x04).U24BE(address & 0xFFFFF).U24BE(length & 0xFFFFFF);
  return Exchange(request, {kAck, kNak});
}

// Both halves go out big-endian, high half first.
DL_RET_E_TYPE CDLCmd::DLRamGo(WORD high, WORD low) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x05).U16BE(high).U16BE(low);
  return Exchange(request, {kAck, kNak});
}

DL_RET_E_TYPE CDLCmd::DLNop() {
  Expect expect{kAck, kNak};
  // If a reply of 0x11 arrives before the ACK, the result is 1 at once.
  expect.pingAnswer = true;
  return Simple(0x06, expect);
}

DL_RET_E_TYPE CDLCmd::DLParamsReq(PARAMS_S_TYPE& params) {
  Expect expect{0x08, kNak};
  // A reply under 9 bytes gives 3 before any field is read.
  expect.minLength = 9;
  DL_RET_E_TYPE r = Simple(0x07, expect);
  if (r != DL_RET_SUCCESS) return r;
  ferrel::ReplyReader reply = Reply();
  params.version = reply.Byte(1);
  params.compatibleVersion = reply.Byte(2);
  // Bytes 3 and 4 form a big-endian value, which is stored in host order.
  params.maxWriteSize = reply.U16BE(3);
  params.chipCode = reply.Byte(5);
  params.extra[0] = reply.Byte(6);
  params.extra[1] = reply.Byte(7);
  return DL_RET_SUCCESS;
}

DL_RET_E_TYPE CDLCmd::DLReset() { return Simple(0x0A, {kAck, kNak}); }

DL_RET_E_TYPE CDLCmd::DLSWVerReq(BYTE& count, BYTE* destination) {
  // Set to zero first, so every failure leaves the count at 0.
  count = 0;
  if (destination == nullptr) return DL_RET_BAD_ARG;
  // The expected reply code is 0x0D itself, and NAK is the refusal.
  DL_RET_E_TYPE r = Simple(0x0C, {0x0D, kNak});
  if (r != DL_RET_SUCCESS) return r;
  ferrel::ReplyReader reply = Reply();
  const BYTE n = reply.Byte(1);
  // For example, a text of 5 bytes needs a reply of at least 9 bytes.
  if (!reply.Holds(2, static_cast<std::uint64_t>(n) + 2)) return DL_RET_BAD_REPLY;  // the text and the CRC
  // n comes from one byte, so at most 255 bytes are written; this is why destination needs 255
  // bytes.
  std::memcpy(destination, reply.At(2), n);
  count = n;
  return DL_RET_SUCCESS;
}

DL_RET_E_TYPE CDLCmd::DLWrite32(DWORD address, WORD length, const BYTE* data) {
  ferrel::RequestWriter request = Begin();
  // Unlike DLWrite, the address is sent whole in four bytes.
  request.Byte(0x0F).U32BE(address).U16BE(length).Data(data, length);
  return Exchange(request, {kAck, kNak});
}

DL_RET_E_TYPE CDLCmd::DLGetBBinfo(BBINFO_S_TYPE& info) {
  Expect expect{0x40, kNak};
  // Eighteen big-endian words are read from byte 1. The 74-byte minimum covers them, since the CRC
  // is not checked.
  expect.minLength = 74;
  expect.checkCrc = false;
  DL_RET_E_TYPE r = Simple(0x40, expect);
  if (r != DL_RET_SUCCESS) return r;
  ferrel::ReplyReader reply = Reply();
  for (int i = 0; i < 18; ++i) info.word[i] = reply.U32BE(1 + 4 * static_cast<std::uint64_t>(i));
  return DL_RET_SUCCESS;
}

// The init commands expect a reply carrying their own code, and the finish command expects an ACK.
DL_RET_E_TYPE CDLCmd::DLNandAppInit() { return Simple(0x41, {0x41, kNak}); }
DL_RET_E_TYPE CDLCmd::DLNandFin() { return Simple(0x42, {kAck, kNak}); }
DL_RET_E_TYPE CDLCmd::DLNandBootInit() { return Simple(0x43, {0x43, kNak}); }
DL_RET_E_TYPE CDLCmd::DLNandModuleInit() { return Simple(0x44, {0x44, kNak}); }

DL_RET_E_TYPE CDLCmd::DLVerifyVersion(WORD value) {
  ferrel::RequestWriter request = Begin();
  // The only boot-ROM field sent little-endian.
  request.Byte(0x51).U16LE(value);
  return Exchange(request, {kAck, kNak});
}

DL_RET_E_TYPE CDLCmd::ReadSoftVer(ICustomInfo& info) {
  // Error 0x0D is the refusal here, not NAK.
  DL_RET_E_TYPE r = Simple(0x52, {0x52, kError});
  if (r != DL_RET_SUCCESS) return r;
  // Bytes a short reply lacks read as zero.
  ferrel::ReplyReader reply = Reply();
  for (std::size_t i = 0; i < sizeof info.data; ++i) info.data[i] = reply.Byte(1 + i);
  return DL_RET_SUCCESS;
}

DL_RET_E_TYPE CDLCmd::ReadFileVersionInfo(file_versioninfo_s_type& info) {
  // The reply code is 0x56, not the request's 0x55. A reply that does not parse gives 3 and leaves
  // the record cleared.
  DL_RET_E_TYPE r = Simple(0x55, {0x56, kError});
  if (r != DL_RET_SUCCESS) return r;
  return ferrel::ParseFileVersion(Reply(), info) ? DL_RET_SUCCESS : DL_RET_BAD_REPLY;
}

DL_RET_E_TYPE CDLCmd::DLRamRead(DWORD address, DWORD length, BYTE* destination, DWORD& readLength) {
  readLength = 0;
  // A null destination is accepted only for a zero-length read.
  if (destination == nullptr && length > 0) return DL_RET_BAD_ARG;
  ferrel::RequestWriter request = Begin();
  request.Byte(0x80).U32BE(address).U32BE(length);
  Expect expect{0x80, kNak};
  // A 0x80 frame counts only when its byte 1 is an ACK; other frames use up the ten receive
  // passes.
  expect.secondByte = kAck;
  DL_RET_E_TYPE r = Exchange(request, expect);
  if (r != DL_RET_SUCCESS) return r;
  ferrel::ReplyReader reply = Reply();
  // The returned length is read big-endian from bytes 2 to 5, and the data start at byte 6.
  const DWORD n = reply.U32BE(2);
  // The data must fit what was asked for and what the reply holds before its CRC.
  if (n > length || !reply.Holds(6, static_cast<std::uint64_t>(n) + 2)) return DL_RET_BAD_REPLY;
  // For example, 16 bytes of data need a reply of at least 24 bytes.
  if (n > 0) std::memcpy(destination, reply.At(6), n);
  readLength = n;
  return DL_RET_SUCCESS;
}

DL_RET_E_TYPE CDLCmd::DLRamWrite(DWORD address, DWORD length, const BYTE* data) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x81).U32BE(address).U32BE(length).Data(data, length);
  Expect expect{kAck, kNak};
  // Sets flagAfter64, whose effect is defined by FrameLink::SendRequest.
  expect.flagAfter64 = true;
  return Exchange(request, expect);
}

DL_RET_E_TYPE CDLCmd::DLQueryPartitionInfo(BYTE* destination, WORD length) {
  if (destination == nullptr && length > 0) return DL_RET_BAD_ARG;
  // Shares code 0x81 with DLRamWrite but sends no fields, and it waits for 0x82.
  DL_RET_E_TYPE r = Simple(0x81, {0x82, kNak});
  if (r != DL_RET_SUCCESS) return r;
  // Everything after the code byte, its CRC among it.
  ferrel::ReplyReader reply = Reply();
  // The copy takes everything after the code byte, up to length. For example, a 20-byte reply with
  // a length of 64 copies 19 bytes, the CRC included.
  const std::size_t n = std::min<std::size_t>(reply.Length() - 1, length);
  if (n > 0) std::memcpy(destination, reply.At(1), n);
  return DL_RET_SUCCESS;
}

DL_RET_E_TYPE CDLCmd::DLRamErase(DWORD address, DWORD length) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x84).U32BE(address).U32BE(length);
  return Exchange(request, {kAck, kNak});
}

DL_RET_E_TYPE CDLCmd::DLRamNop() { return Simple(0x86, {kAck, kNak}); }
DL_RET_E_TYPE CDLCmd::DLRamReset() { return Simple(0x8A, {kAck, kNak}); }

DL_RET_E_TYPE CDLCmd::DLRamWrite32(DWORD address, WORD length, const BYTE* data) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x8F).U32BE(address).U16BE(length).Data(data, length);
  return Exchange(request, {kAck, kNak});
}

DL_RET_E_TYPE CDLCmd::DLRamSetBBinfo(BBINFO_S_TYPE info) {
  ferrel::RequestWriter request = Begin();
  // The length field is 72, the size of the 18 words, sent in four bytes.
  request.Byte(0x8F).U32BE(sizeof info.word);
  // The loader takes the last two words in its own (little-endian) order.
  for (int i = 0; i < 16; ++i) request.U32BE(info.word[i]);
  request.U32LE(info.word[16]).U32LE(info.word[17]);
  return Exchange(request, {kAck, kNak});
}

DL_RET_E_TYPE CDLCmd::DLRamWriteChecksum(DWORD length, DWORD checksum) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x90).U32BE(length).U32BE(checksum);
  return Exchange(request, {kAck, kNak});
}

DL_RET_E_TYPE CDLCmd::DLGetFlashInfo(FLASH_INFO_TYPE& info) {
  // Cleared before sending, so a failed exchange also leaves an all-zero record.
  std::memset(&info, 0, sizeof info);
  DL_RET_E_TYPE r = Simple(0x91, {0x92, kNak});
  if (r != DL_RET_SUCCESS) return r;
  return ferrel::ParseFlashInfo(Reply(), info);
}

DL_RET_E_TYPE CDLCmd::DLGetBlockSize(DWORD& blockSize) {
  DL_RET_E_TYPE r = Simple(0x91, {0x92, kNak});
  if (r != DL_RET_SUCCESS) return r;
  ferrel::ReplyReader reply = Reply();
  const std::uint64_t nameLength = reply.Byte(1);
  // Too short a reply gives 4 here, not 3.
  if (reply.Length() < nameLength + 6) return DL_RET_CRC_FAIL;
  // Reads the word straight after the name, where the short form holds its block size. For
  // example, a 10-byte name means bytes 12 to 15 are read.
  blockSize = reply.U32LE(nameLength + 2);
  return DL_RET_SUCCESS;
}

DL_RET_E_TYPE CDLCmd::DLRamRebEFS(DWORD first, DWORD second) {
  ferrel::RequestWriter request = Begin();
  // Both words go out big-endian.
  request.Byte(0x93).U32BE(first).U32BE(second);
  return Exchange(request, {kAck, kNak});
}
