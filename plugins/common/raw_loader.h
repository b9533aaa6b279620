// Writing a raw RAM loader through the boot ROM, starting it and waiting for
// it to answer. The plug-ins that use this step differ in the details, so
// each has its form.
#pragma once

#include <string>

#include "platform/wintypes.h"
#include "plugins/common/step_context.h"
#include "protocol/dl_types.h"

namespace plugins {

struct RawLoaderForm {
  // When the code 1 progress event goes out.
  enum class Progress {
    BeforeChunk,     // once per chunk before its tries: (written, file size, chunk size)
    BeforeEveryTry,  // before every try: (written, file size, chunk size)
    AfterChunk,      // after each written chunk: (written before it, file size, written length)
  };

  DWORD loadAddress = 0;
  WORD startHigh = 0;           // DLRamGo(startHigh, 0)
  DWORD chunk = 4096;
  bool write32 = false;         // DLWrite32 instead of DLWrite
  bool roundToWord = false;     // lengths rounded up to a multiple of 4, padded with 0xFF
  bool wholeFile = false;       // read the whole file first; an empty file is written as nothing
  Progress progress = Progress::BeforeChunk;
  PausePlan writePause = PausePlan::Fixed(100);
  DWORD afterStartMs = 2000;    // pause after the start command
  int pingTries = 10;
  PausePlan pingPause = PausePlan::Backoff();
  DWORD afterAnswerMs = 0;      // pause after the loader answered
  int flashInfoTries = 0;       // 0: the flash information is not read
  PausePlan flashInfoPause = PausePlan::None();
  bool takeBlockSize = false;   // its block size becomes the erase block size

  // The NOR plug-in: address and start from word 4; flash type 7 writes
  // 1017-byte chunks with DLWrite32 and reads the flash information.
  static RawLoaderForm Nor(const BBINFO_S_TYPE& info);
  // The saved-image plug-in's NOR download.
  static RawLoaderForm SavedNor(const BBINFO_S_TYPE& info);
  // The NAND plug-in: from address 0, started at 0x800000.
  static RawLoaderForm Nand();
};

// Writes the loader file at path, starts it and pings it; with the form's
// flash information read, fills flashInfo and (for flash type 7) eraseBlock.
// Events: 0 (file missing or empty), 1, 2, 24, 31.
bool DownloadRawLoader(const StepContext& step, const std::string& path, const RawLoaderForm& form,
                       FLASH_INFO_TYPE& flashInfo, DWORD& eraseBlock);

}  // namespace plugins
