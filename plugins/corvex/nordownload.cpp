/*
 * Restores a saved flash image into a NOR phone. Download reads the boot-block information, then
 * chains the loader download, the size check, the boot-block write-back, the erase walk, the image
 * write and the restart, and `&&` stops at the first step that fails. The loader step and the
 * later steps share bbinfo_, flashInfo_ and eraseBlock_, so the steps must run in this order.
 */
#include "plugins/corvex/nordownload.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/common/filehelpers.h"
#include "plugins/common/bbinfo.h"
#include "plugins/common/download_events.h"
#include "plugins/common/erase_walk.h"
#include "plugins/common/input_file.h"
#include "plugins/common/loader_steps.h"
#include "plugins/common/raw_loader.h"

namespace corvex {
namespace {

using plugins::Ok;
using plugins::PausePlan;

constexpr DWORD kImageChunk = 16384;
// Image chunks go out with a 16-bit length.
constexpr DWORD kLargestImageChunk = 0xFFFF;

}  // namespace

// Only codes 22 to 26 map to a capacity, so 24 gives 16 MiB; any other code returns 0.
std::uint64_t FlashSizeFromCode(DWORD code) { return code >= 22 && code <= 26 ? std::uint64_t{1} << code : 0; }

CNorDownload::CNorDownload(CDLCmd& cmd, std::string msmType, std::string imagePath, std::string ramLoaderPath,
                           DownloadCallback callback, void* context)
    : CDownload(cmd, std::move(msmType), std::move(imagePath), std::move(ramLoaderPath), callback, context) {}

CNorDownload::~CNorDownload() = default;

bool CNorDownload::Download() {
  plugins::GetBBInfo(step_, bbinfo_, eraseBlock_, PausePlan::Fixed(50));
  return DownloadRamLoader() && CheckImageSize() && plugins::SetBBInfo(step_, bbinfo_) && EraseFlash() &&
         WriteImage() && plugins::RestartRamLoader(step_);
}

bool CNorDownload::DownloadRamLoader() {
  return plugins::DownloadRawLoader(step_, ramLoaderPath_, plugins::RawLoaderForm::SavedNor(bbinfo_), flashInfo_,
                                    eraseBlock_);
}

bool CNorDownload::CheckImageSize() {
  const std::uint64_t capacity = FlashSizeFromCode(flashInfo_.kind);
  // A capacity of 0 skips the check, and an image exactly as long as the flash passes.
  if (capacity == 0 || static_cast<std::uint64_t>(GetStreamFileSize(imagePath_)) <= capacity) return true;
  // The capacity is reported in MiB, so a 4 MiB flash reports 4.
  step_.Notify(EV_IMAGE_TOO_LARGE, static_cast<DWORD>(capacity >> 20));
  return false;
}

bool CNorDownload::EraseFlash() {
  plugins::EraseWalk walk;
  walk.start = 0;
  walk.total = bbinfo_.word[plugins::BB_FLASH_SIZE];
  const DWORD infoBlock = flashInfo_.words[2];
  // The erase walk uses the larger of the two block sizes: a flash-information block of 0x20000
  // beats an eraseBlock_ of 0x10000.
  walk.block = infoBlock != 0 && infoBlock > eraseBlock_ ? infoBlock : eraseBlock_;
  walk.progressCode = EV_EFS_ERASE;
  walk.failureCode = EV_EFS_ERASE_FAIL;
  walk.tries = 5;
  walk.pause = PausePlan::Fixed(50);
  walk.erase = [this](DWORD address, DWORD length) { return cmd_.DLRamRebEFS(address, length); };
  // A block size of 0 cannot walk the flash: the walk fails with code 10.
  return plugins::RunEraseWalk(step_, walk);
}

bool CNorDownload::WriteImage() {
  plugins::InputFile file;
  if (!file.Open(imagePath_)) return false;
  const DWORD length = file.Length();
  const DWORD chunk = plugins::IsFlashType7(bbinfo_) ? bbinfo_.word[plugins::BB_WRITE_CHUNK] : kImageChunk;
  if (length > 0 && (chunk == 0 || chunk > kLargestImageChunk)) {
    // No chunk of this size can carry the image.
    step_.Notify(EV_IMAGE_WRITE_FAIL, kSaveImageType, 0, length);
    return false;
  }

  // Keeps the buffer at least one byte when the chunk is 0 and the image is empty.
  std::vector<BYTE> buffer(std::max<DWORD>(chunk, 1));
  DWORD bytes = 0;
  bool ok = true;
  for (DWORD address = 0; address < length; address += bytes) {
    bytes = std::min(chunk, length - address);
    std::fill(buffer.begin(), buffer.end(), 0);
    if (file.Read(buffer.data(), bytes) != bytes) {
      ok = false;
      break;
    }
    bool written = step_.Retry(5, PausePlan::Backoff(),
                               [&] { return Ok(cmd_.DLRamWrite(address, bytes, buffer.data())); });
    // Progress is reported before the result is checked, so a failed chunk still gives one write
    // event before the failure event.
    step_.Notify(EV_IMAGE_WRITE, kSaveImageType, bytes, length);
    step_.Pause(5);
    if (!written) {
      ok = false;
      break;
    }
  }
  // bytes holds the size of the last chunk tried, for example 16384 when the first chunk fails.
  if (!ok) step_.Notify(EV_IMAGE_WRITE_FAIL, kSaveImageType, bytes, length);
  return ok;
}

}  // namespace corvex
