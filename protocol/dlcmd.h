// CDLCmd: the host side of the phone's serial download protocols for one
// serial port that its user opened: the boot ROM's commands, the RAM
// loader's commands and the streaming loader's. Each command builds one
// request, frames it, writes it, waits for the reply frame, checks it and
// returns a DL_RET_E_TYPE.
//
// Multi-byte request fields go out big-endian in the boot-ROM and RAM-loader
// commands and little-endian in the streaming commands, unless a command
// says otherwise. Every wait watches the owner's stop event; setting it ends
// a command in progress with 2. An object is used by one thread at a time,
// starts nothing that outlives a call, and stays usable after any failure.
#pragma once

#include "platform/wintypes.h"
#include "protocol/dl_types.h"
#include "protocol/file_version_info.h"
#include "protocol/frame_link.h"

namespace ferrel {
class RequestWriter;
class ReplyReader;
}  // namespace ferrel

class CDLCmd {
 public:
  // Keeps the address of the owner's variable that holds its stop event
  // (a manual-reset event); the variable is read at every send and receive,
  // and must hold a live event whenever a command runs.
  explicit CDLCmd(HANDLE& stopEvent);
  virtual ~CDLCmd();
  CDLCmd(const CDLCmd&) = delete;
  CDLCmd& operator=(const CDLCmd&) = delete;

  // Attach stores the handle of an open serial port; Detach waits until what
  // was written has left the port and forgets it. The port stays open. Both
  // return 1.
  BOOL Attach(HANDLE port);
  BOOL Detach();
  // Clears the request and reply buffers.
  void ZeroAllData();
  // The owner's stop-event variable given at construction, for a user of the
  // object that pauses between commands and must wake when the owner stops.
  HANDLE& StopEventRef() const { return link_.StopEventRef(); }

  // --- Boot ROM and RAM loader (NAK 0x03 gives 5 unless noted) ---

  // 0x01: writes length bytes at address; only address bits 19-0 are sent.
  DL_RET_E_TYPE DLWrite(DWORD address, WORD length, const BYTE* data);
  // 0x04: erases length bytes at address (address bits 19-0, length bits 23-0).
  DL_RET_E_TYPE DLErase(DWORD address, DWORD length);
  // 0x05: starts the loaded code at (high << 16) | low.
  DL_RET_E_TYPE DLRamGo(WORD high, WORD low);
  // 0x06: ping; 1 when the phone answers 0x11.
  DL_RET_E_TYPE DLNop();
  // 0x07: the boot ROM's parameters.
  DL_RET_E_TYPE DLParamsReq(PARAMS_S_TYPE& params);
  // 0x0A: restarts the phone.
  DL_RET_E_TYPE DLReset();
  // 0x0C: the boot ROM's version text; destination holds at least 255 bytes.
  DL_RET_E_TYPE DLSWVerReq(BYTE& count, BYTE* destination);
  // 0x0F: writes length bytes at a full 32-bit address.
  DL_RET_E_TYPE DLWrite32(DWORD address, WORD length, const BYTE* data);
  // 0x40: boot-block information (the reply's CRC is not checked).
  DL_RET_E_TYPE DLGetBBinfo(BBINFO_S_TYPE& info);
  // 0x41, 0x42, 0x43, 0x44: NAND application area, finish, boot area, module.
  DL_RET_E_TYPE DLNandAppInit();
  DL_RET_E_TYPE DLNandFin();
  DL_RET_E_TYPE DLNandBootInit();
  DL_RET_E_TYPE DLNandModuleInit();
  // 0x51: version check, the value sent little-endian.
  DL_RET_E_TYPE DLVerifyVersion(WORD value);
  // 0x52: software version record (error 0x0D).
  DL_RET_E_TYPE ReadSoftVer(ICustomInfo& info);
  // 0x55: file version record (error 0x0D); the record is cleared first.
  DL_RET_E_TYPE ReadFileVersionInfo(file_versioninfo_s_type& info);
  // 0x80: reads up to length bytes at address into destination.
  DL_RET_E_TYPE DLRamRead(DWORD address, DWORD length, BYTE* destination, DWORD& readLength);
  // 0x81: writes length bytes at address.
  DL_RET_E_TYPE DLRamWrite(DWORD address, DWORD length, const BYTE* data);
  // 0x81 without fields: the loader's partition information, at most length bytes.
  DL_RET_E_TYPE DLQueryPartitionInfo(BYTE* destination, WORD length);
  // 0x84: erases length bytes at address.
  DL_RET_E_TYPE DLRamErase(DWORD address, DWORD length);
  // 0x86: tells whether the RAM loader runs.
  DL_RET_E_TYPE DLRamNop();
  // 0x8A: restarts the phone from the RAM loader.
  DL_RET_E_TYPE DLRamReset();
  // 0x8F: writes length bytes at address (16-bit length).
  DL_RET_E_TYPE DLRamWrite32(DWORD address, WORD length, const BYTE* data);
  // 0x8F with the record: words 0-15 big-endian, words 16 and 17 little-endian.
  DL_RET_E_TYPE DLRamSetBBinfo(BBINFO_S_TYPE info);
  // 0x90: the image's length and checksum.
  DL_RET_E_TYPE DLRamWriteChecksum(DWORD length, DWORD checksum);
  // 0x91: flash information; the record is cleared first.
  DL_RET_E_TYPE DLGetFlashInfo(FLASH_INFO_TYPE& info);
  // 0x91: only the erase block size of the flash information.
  DL_RET_E_TYPE DLGetBlockSize(DWORD& blockSize);
  // 0x93: rebuilds part of the file system area.
  DL_RET_E_TYPE DLRamRebEFS(DWORD first, DWORD second);

  // --- Streaming loader (error 0x0D gives 5) ---

  // 0x01: hello; the caller clears the record.
  DL_RET_E_TYPE MLDLRamNop(PARAMS_S_ML_TYPE& params);
  // 0x03: reads length bytes at address.
  DL_RET_E_TYPE MLDLRead(DWORD address, WORD length, BYTE* destination);
  // 0x07: writes length bytes at an offset of the open image.
  DL_RET_E_TYPE MLDLStreamWrite(DWORD address, WORD length, const BYTE* data);
  // 0x0B: restarts the phone.
  DL_RET_E_TYPE MLDLRamReset();
  // 0x15: closes the open image.
  DL_RET_E_TYPE MLDLClose();
  // 0x17: security mode.
  DL_RET_E_TYPE MLDLSecMode(BYTE mode);
  // 0x19: partition table (length bytes; the length itself is not sent);
  // returns the phone's status 1, 2 or 3 as it is.
  DL_RET_E_TYPE MLDLPartTbl(WORD length, BYTE override, const BYTE* table);
  // 0x1B: opens an image of a type; the reply's status is not read.
  DL_RET_E_TYPE MLDLOpenMulti(BYTE type);
  // 0x1B: opens an image of a type with its header; status 2, 3, 4 as they are.
  DL_RET_E_TYPE MLDLOpenMulti(BYTE type, const BYTE* header, WORD length);
  // 0x1B 0x82: opens a partition range; status 2, 3, 4 as they are.
  DL_RET_E_TYPE MLDLOpenMulti(DWORD first, DWORD second);
  // 0x1D: erases; 0xFFFFFFFF leaves a field (and those after it) out.
  DL_RET_E_TYPE MLDLEraseFlash(DWORD address, DWORD length);
  // 0x1D without fields: formats the partitions.
  DL_RET_E_TYPE FormatPatition();
  // 0x1F: formats the file system.
  DL_RET_E_TYPE FormatFileSystem();

 private:
  // What a command waits for.
  struct Expect {
    BYTE code;                 // the reply code that ends the receive passes
    BYTE error;                // the refusal code (result 5)
    DWORD timeoutMs = 3000;    // the wait for each character
    int secondByte = -1;       // when not -1, the reply's byte 1 must hold it too
    std::size_t minLength = 0; // a shorter reply gives 3, before the CRC check
    bool checkCrc = true;
    bool pingAnswer = false;         // a 0x11 reply gives 1 at once
    bool errorKeepsReading = false;  // an error reply is remembered and the passes go on
    bool flagAfter64 = false;        // see FrameLink::SendRequest
  };

  // Clears the buffers and starts a request in the link's request buffer.
  ferrel::RequestWriter Begin();
  // Sends the request and receives up to ten frames for the expected reply;
  // then the length and CRC checks. On 0 the reply is in Reply().
  DL_RET_E_TYPE Exchange(const ferrel::RequestWriter& request, const Expect& expect);
  ferrel::ReplyReader Reply() const;
  // A request of the code byte alone, checked by its reply's CRC only.
  DL_RET_E_TYPE Simple(BYTE code, const Expect& expect);

  ferrel::FrameLink link_;
};
