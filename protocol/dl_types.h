// The result of every download command and the records that the commands
// send or fill from the phone's replies.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

// Result of every CDLCmd command. Callers test the numbers.
enum DL_RET_E_TYPE {
  DL_RET_SUCCESS = 0,
  // The phone's alternative answer: 0x11 to DLNop, status 1 to MLDLPartTbl.
  DL_RET_ALTERNATIVE = 1,
  // The request could not be written in time, a receive failed (time-out,
  // stop, port failure), ten frames came without the expected reply, or the
  // streaming loader reported status 2.
  DL_RET_IO_FAIL = 2,
  // A reply too short or malformed, or status 3.
  DL_RET_BAD_REPLY = 3,
  // The reply's CRC does not match, or status 4.
  DL_RET_CRC_FAIL = 4,
  // The phone refused: NAK 0x03 or error 0x0D.
  DL_RET_REFUSED = 5,
  // A bad argument: a request over the request limit or without its data,
  // or a reply field longer than its record allows.
  DL_RET_BAD_ARG = 6,
};

// Boot-block information: 18 words in host order (72 bytes on the wire).
// What each word means is up to the phone's boot code and its readers.
struct BBINFO_S_TYPE {
  DWORD word[18];
};

#pragma pack(push, 1)
// The boot ROM's parameters, 7 bytes.
struct PARAMS_S_TYPE {
  BYTE version;            // protocol version
  BYTE compatibleVersion;  // lowest compatible version
  WORD maxWriteSize;       // largest write size, host order
  BYTE chipCode;           // the phone's chip code
  BYTE extra[2];           // as sent
};
#pragma pack(pop)
static_assert(sizeof(PARAMS_S_TYPE) == 7);
static_assert(offsetof(PARAMS_S_TYPE, chipCode) == 4);

// The software version record, 16 bytes as received.
struct ICustomInfo {
  BYTE data[16];
};

// Flash information of the RAM loader; cleared before every request.
struct FLASH_INFO_TYPE {
  BYTE name[128];        // the flash device's name, zero-filled (no terminator at 128 bytes)
  DWORD kind;            // the byte after the name, zero-extended
  WORD entryCount;       // entries that follow
  BYTE entries[32][8];   // as sent
  DWORD words[4];        // as sent (little-endian); words[2] is the erase block size
};

#pragma pack(push, 1)
// The streaming loader's hello reply. The caller clears the record.
struct PARAMS_S_ML_TYPE {
  // The first 44 reply bytes: 0 the code 0x02; 1-32 the loader's magic text;
  // 33 its protocol version; 34 its lowest compatible version; 35-38 its
  // largest block size (little-endian as sent); 39-42 the flash base
  // address, byte-reversed; 43 the flash id length.
  BYTE head[44];
  BYTE flashId[1024];        // the flash device's name
  WORD windowSize;           // host order
  WORD sectorCount;
  DWORD sectorSizes[1024];
  BYTE tail[1024];           // the reply bytes after the sector sizes, CRC among them
};
#pragma pack(pop)
static_assert(offsetof(PARAMS_S_ML_TYPE, flashId) == 44);
