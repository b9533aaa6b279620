// The streaming loader's commands.
#include <algorithm>
#include <cstring>

#include "protocol/dl_packing.h"
#include "protocol/dl_parse.h"
#include "protocol/dlcmd.h"

namespace {

// In the streaming protocol every command's refusal is 0x0D.
constexpr BYTE kError = 0x0D;
// Sent without its terminating zero, hence the size less one.
constexpr char kHelloMagic[] = "QCOM fast download protocol host";

// The status byte of a reply, when it lies in [low, high], is the result
// itself; any other status means success.
DL_RET_E_TYPE StatusResult(BYTE status, BYTE low, BYTE high) {
  // For example, with low 2 and high 4, status 3 gives 3 while status 0 or 5 gives 0.
  return status >= low && status <= high ? static_cast<DL_RET_E_TYPE>(status) : DL_RET_SUCCESS;
}

}  // namespace

DL_RET_E_TYPE CDLCmd::MLDLRamNop(PARAMS_S_ML_TYPE& params) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x01).Data(kHelloMagic, sizeof kHelloMagic - 1).Byte(3).Byte(3).Byte(9);
  Expect expect{0x02, kError};
  // An error frame only marks the exchange; the passes go on. Exchange still returns 5 even if the
  // hello reply follows it.
  expect.errorKeepsReading = true;
  DL_RET_E_TYPE r = Exchange(request, expect);
  if (r != DL_RET_SUCCESS) return r;
  // The record is not cleared here, so fields that a short reply leaves unset keep whatever the
  // caller put there.
  return ferrel::ParseHello(Reply(), params);
}

DL_RET_E_TYPE CDLCmd::MLDLRead(DWORD address, WORD length, BYTE* destination) {
  if (destination == nullptr && length > 0) return DL_RET_BAD_ARG;
  ferrel::RequestWriter request = Begin();
  request.Byte(0x03).U32BE(address).U16BE(length);
  DL_RET_E_TYPE r = Exchange(request, {0x04, kError});
  if (r != DL_RET_SUCCESS) return r;
  // The data run from byte 5 to the CRC; never more than was asked for.
  ferrel::ReplyReader reply = Reply();
  // Seven bytes are framing: the code, four bytes before the data, and the CRC. A 27-byte reply
  // therefore carries 20 bytes.
  const std::size_t carried = reply.Length() >= 7 ? reply.Length() - 7 : 0;
  const std::size_t n = std::min<std::size_t>(carried, length);
  if (n > 0) std::memcpy(destination, reply.At(5), n);
  // A reply carrying fewer bytes than asked still fills what it has, but the result is 3.
  return n < length ? DL_RET_BAD_REPLY : DL_RET_SUCCESS;
}

DL_RET_E_TYPE CDLCmd::MLDLStreamWrite(DWORD address, WORD length, const BYTE* data) {
  ferrel::RequestWriter request = Begin();
  // The address goes out little-endian with no length field, so the data run to the request's end.
  request.Byte(0x07).U32LE(address).Data(data, length);
  return Exchange(request, {0x08, kError});
}

DL_RET_E_TYPE CDLCmd::MLDLRamReset() { return Simple(0x0B, {0x0C, kError}); }

DL_RET_E_TYPE CDLCmd::MLDLClose() { return Simple(0x15, {0x16, kError}); }

DL_RET_E_TYPE CDLCmd::MLDLSecMode(BYTE mode) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x17).Byte(mode);
  // Each character is allowed ten seconds.
  return Exchange(request, {0x18, kError, 10000});
}

DL_RET_E_TYPE CDLCmd::MLDLPartTbl(WORD length, BYTE override, const BYTE* table) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x19).Byte(override).Data(table, length);
  // With override 1, each character may take 100 seconds; otherwise three seconds.
  DL_RET_E_TYPE r = Exchange(request, {0x1A, kError, override == 1 ? 100000u : 3000u});
  if (r != DL_RET_SUCCESS) return r;
  // Status 1, 2 or 3 becomes the result with the same number.
  return StatusResult(Reply().Byte(1), 1, 3);
}

DL_RET_E_TYPE CDLCmd::MLDLOpenMulti(BYTE type) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x1B).Byte(type);
  return Exchange(request, {0x1C, kError, 10000});
}

DL_RET_E_TYPE CDLCmd::MLDLOpenMulti(BYTE type, const BYTE* header, WORD length) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x1B).Byte(type).Data(header, length);
  DL_RET_E_TYPE r = Exchange(request, {0x1C, kError});
  if (r != DL_RET_SUCCESS) return r;
  return StatusResult(Reply().Byte(1), 2, 4);
}

// The 0x82 after the code selects the range form, with both words little-endian.
DL_RET_E_TYPE CDLCmd::MLDLOpenMulti(DWORD first, DWORD second) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x1B).Byte(0x82).U32LE(first).U32LE(second);
  DL_RET_E_TYPE r = Exchange(request, {0x1C, kError});
  if (r != DL_RET_SUCCESS) return r;
  return StatusResult(Reply().Byte(1), 2, 4);
}

DL_RET_E_TYPE CDLCmd::MLDLEraseFlash(DWORD address, DWORD length) {
  ferrel::RequestWriter request = Begin();
  request.Byte(0x1D);
  // An address of 0xFFFFFFFF sends the code alone. The length is sent only after a real address,
  // and only when it is not 0xFFFFFFFF.
  if (address != 0xFFFFFFFF) {
    request.U32LE(address);
    if (length != 0xFFFFFFFF) request.U32LE(length);
  }
  return Exchange(request, {0x1E, kError});
}

// Sends the same code as MLDLEraseFlash with neither field, and allows 30 seconds per character.
DL_RET_E_TYPE CDLCmd::FormatPatition() { return Simple(0x1D, {0x1E, kError, 30000}); }

DL_RET_E_TYPE CDLCmd::FormatFileSystem() {
  Expect expect{0x20, kError, 30000};
  // A 0x20 frame counts only when its byte 1 is zero; other frames use up the ten passes.
  expect.secondByte = 0;
  return Simple(0x1F, expect);
}
