/*
 * Fills, reads and writes back the boot-block record through the step's retry helper. A failed
 * read leaves the record on fixed defaults instead of stopping the sequence.
 */
#include "plugins/common/bbinfo.h"

#include "plugins/common/download_events.h"

namespace plugins {

void ApplyBBInfoDefaults(BBINFO_S_TYPE& info) {
  info.word[BB_FLASH_SIZE] = 0x400000;
  info.word[3] = 0x100000;
  info.word[BB_LOADER_ADDRESS] = 0x1000000;
  info.word[BB_BOOT_START] = 0;
  info.word[BB_BOOT_LENGTH] = 0x10000;
  info.word[BB_CHECKSUM_START] = 0x10000;
  info.word[12] = 8;
  info.word[BB_MAIN_START] = 0x20000;
  // The flash type is not among the defaults, so whether the write chunk is set depends on what
  // word 1 already holds.
  if (IsFlashType7(info)) info.word[BB_WRITE_CHUNK] = 2048;
}

bool GetBBInfo(const StepContext& step, BBINFO_S_TYPE& info, DWORD& eraseBlock, PausePlan pause) {
  if (step.Retry(3, pause, [&] { return Ok(step.Cmd().DLGetBBinfo(info)); })) {
    eraseBlock = EraseBlockOf(info);
    return true;
  }
  // The defaults overwrite whatever the failed reads left in the record, and eraseBlock keeps the
  // caller's value.
  ApplyBBInfoDefaults(info);
  return false;
}

bool SetBBInfo(const StepContext& step, const BBINFO_S_TYPE& info) {
  if (step.Retry(3, PausePlan::None(), [&] { return Ok(step.Cmd().DLRamSetBBinfo(info)); })) {
    step.Pause(500);
    return true;
  }
  step.Notify(EV_SET_BBINFO_FAIL);
  return false;
}

}  // namespace plugins
