/*
 * Carries out an EraseWalk: one progress event and one retried erase command per chunk. Progress
 * counts bytes done, even when nextAddress moves the address.
 */
#include "plugins/common/erase_walk.h"

#include <algorithm>

namespace plugins {

bool RunEraseWalk(const StepContext& step, const EraseWalk& walk) {
  if (walk.total == 0) return true;
  if (walk.block == 0) {
    step.Notify(walk.failureCode, 0, walk.total, 0);
    return false;
  }
  DWORD address = walk.start;
  DWORD done = 0;
  while (done < walk.total) {
    if (walk.nextAddress) address = walk.nextAddress(address);
    // The last chunk is shortened: a total of 0x50000 with a block of 0x20000 erases 0x20000,
    // 0x20000 and 0x10000.
    DWORD chunk = std::min(walk.block, walk.total - done);
    // The third number is the full block size, even for a shortened last chunk.
    step.Notify(walk.progressCode, done, walk.total, walk.block);
    if (!step.Retry(walk.tries, walk.pause, [&] { return Ok(walk.erase(address, chunk)); })) {
      step.Notify(walk.failureCode, done, walk.total, 0);
      return false;
    }
    done += chunk;
    // The address advances from where the chunk was actually erased, so a skip made by nextAddress
    // carries forward.
    address += chunk;
  }
  return true;
}

}  // namespace plugins
