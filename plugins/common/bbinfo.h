// The boot-block information as the boot-ROM sequences read it: which words
// they use, the values put in when it cannot be read, and the read and the
// write-back steps.
#pragma once

#include "platform/wintypes.h"
#include "plugins/common/step_context.h"
#include "protocol/dl_types.h"

namespace plugins {

enum BBInfoWord {
  BB_FLASH_TYPE = 1,      // 7: 1017-byte loader chunks with DLWrite32, image chunks of word 16
  BB_FLASH_SIZE = 2,      // bytes; 0x1000000 marks the 16 MiB part
  BB_LOADER_ADDRESS = 4,  // load and start address of the RAM loader
  BB_BOOT_START = 5,
  BB_BOOT_LENGTH = 6,
  BB_CHECKSUM_START = 11,
  BB_MAIN_START = 13,     // end of the checksum area, start of the main image
  BB_ERASE_SELECT = 15,   // 3: 0x40000-byte erase blocks
  BB_WRITE_CHUNK = 16,    // image write chunk for flash type 7
};

constexpr DWORD kFlashType7 = 7;
constexpr DWORD kFlash16MiB = 0x1000000;

inline bool IsFlashType7(const BBINFO_S_TYPE& info) { return info.word[BB_FLASH_TYPE] == kFlashType7; }

// Puts in the values used when every read of the record failed.
void ApplyBBInfoDefaults(BBINFO_S_TYPE& info);

// The erase block size that a successfully read record selects.
inline DWORD EraseBlockOf(const BBINFO_S_TYPE& info) { return info.word[BB_ERASE_SELECT] == 3 ? 0x40000 : 0x10000; }

// Reads the record with DLGetBBinfo in up to 3 tries, pausing as the plan
// says. On success the erase block size is set from the record; otherwise the
// defaults are put in and the erase block size is left alone. Never fails;
// true when the record was read.
bool GetBBInfo(const StepContext& step, BBINFO_S_TYPE& info, DWORD& eraseBlock, PausePlan pause);

// Sends the record back to the RAM loader in up to 3 tries without pause and
// pauses 500 ms on success; three failures send EV_SET_BBINFO_FAIL.
bool SetBBInfo(const StepContext& step, const BBINFO_S_TYPE& info);

}  // namespace plugins
