/*
 * Runs one NAND download over CDLCmd on an attached port, each stage starting only if the stage
 * before it succeeded. The boot image goes through four stages: an init, an erase walk sized from
 * the file, chunked writes and a finish. The application image goes through an init, chunked
 * writes and a finish. Both image writers share buffer_, which is cleared before each read so the
 * bytes past a short last chunk are zero. Every failing stage reports its event through step_
 * before returning false, and Run detaches from the port whatever the outcome.
 */
#include "plugins/pellik/download.h"

#include <algorithm>
#include <utility>

#include "plugins/common/download_events.h"
#include "plugins/common/erase_walk.h"
#include "plugins/common/export_guard.h"
#include "plugins/common/input_file.h"
#include "plugins/common/loader_steps.h"
#include "plugins/common/raw_loader.h"

namespace pellik {
namespace {

// Larger than kImageChunk, so a single read of one chunk always fits.
constexpr std::size_t kBufferSize = 16 * 1024;
// A 0x18000-byte boot image splits into 13 chunks of 7168 bytes and one of 5120 (13 × 7168 =
// 93184, 98304 − 93184 = 5120); a 20000-byte application image splits into 7168, 7168 and 5664.
constexpr DWORD kImageChunk = 7168;
// The tests expect a 0x18000-byte boot image to be erased as {0, 0x10000} and {0x10000, 0x8000}.
constexpr DWORD kBootEraseChunk = 0x10000;
constexpr int kTries = 5;
constexpr auto kRetryPause = plugins::PausePlan::Fixed(50);

}  // namespace

// step_ is built from *cmd_, so cmd_ has to be declared before step_ for its pointer to exist by
// then.
CDownload::CDownload(HANDLE port, HANDLE& stop, int rebuildEfs, std::string appPath, std::string bootPath,
                     std::string ramLoaderPath, DownloadCallback callback, void* context)
    : cmd_(std::make_unique<CDLCmd>(stop)),
      port_(port),
      rebuildEfs_(rebuildEfs),
      appPath_(std::move(appPath)),
      bootPath_(std::move(bootPath)),
      ramLoaderPath_(std::move(ramLoaderPath)),
      step_(*cmd_, &stop, callback, context),
      buffer_(kBufferSize, 0) {}

CDownload::~CDownload() = default;

// Detach runs after the && chain has stopped, so the port is released on failure as well as on
// success.
int CDownload::Run() {
  bool ok = plugins::AttachPort(*cmd_, port_) && DownloadRamLoader() && RebuildEfs() && DownloadBootImage() &&
            DownloadAppImage() && Reset();
  cmd_->Detach();
  return ok ? 1 : 0;
}

// The Nand form's flash info and block size outputs are filled in but never read here.
bool CDownload::DownloadRamLoader() {
  FLASH_INFO_TYPE unused{};
  DWORD noBlock = 0;
  return plugins::DownloadRawLoader(step_, ramLoaderPath_, plugins::RawLoaderForm::Nand(), unused, noBlock);
}

// A zero rebuildEfs_ skips this step. When a try succeeds, the step reports one event of progress
// with 1, 1, 1.
bool CDownload::RebuildEfs() {
  if (!rebuildEfs_) return true;
  if (step_.Retry(kTries, kRetryPause, [&] { return plugins::Ok(cmd_->DLRamRebEFS(0x500, 0)); })) {
    step_.Notify(EV_EFS_ERASE, 1, 1, 1);
    return true;
  }
  step_.Notify(EV_EFS_ERASE_FAIL);
  return false;
}

// Calls the given member of CDLCmd through cmd_, so any no-argument NAND command can share the
// same retry loop.
bool CDownload::NandCommand(DL_RET_E_TYPE (CDLCmd::*command)()) {
  return step_.Retry(kTries, kRetryPause, [&] { return plugins::Ok(((*cmd_).*command)()); });
}

bool CDownload::WriteChunk(DWORD address, WORD length) {
  return step_.Retry(kTries, kRetryPause,
                     [&] { return plugins::Ok(cmd_->DLRamWrite32(address, length, buffer_.data())); });
}

// total is filled in by the erase and written by the writes; the finish uses both only for its
// failure event.
bool CDownload::DownloadBootImage() {
  if (bootPath_.empty()) return true;
  DWORD total = 0;
  DWORD written = 0;
  return NandBootInit() && EraseBootArea(total) && WriteBootImage(total, written) && NandBootFin(written, total);
}

bool CDownload::NandBootInit() {
  if (NandCommand(&CDLCmd::DLNandBootInit)) return true;
  step_.Notify(EV_BOOT_WRITE_FAIL);
  return false;
}

// A missing or empty file fails here, after the boot init has already run. The file is closed
// again because WriteBootImage opens it anew.
bool CDownload::EraseBootArea(DWORD& total) {
  plugins::InputFile file;
  if (!file.Open(bootPath_) || file.Length() == 0) {
    step_.Notify(EV_BOOT_MISSING);
    return false;
  }
  total = file.Length();
  file.Close();
  plugins::EraseWalk walk;
  walk.start = 0;
  walk.total = total;
  walk.block = kBootEraseChunk;
  walk.progressCode = EV_BOOT_ERASE;
  walk.failureCode = EV_BOOT_ERASE_FAIL;
  walk.pause = kRetryPause;
  walk.erase = [&](DWORD address, DWORD length) { return cmd_->DLRamErase(address, length); };
  return plugins::RunEraseWalk(step_, walk);
}

bool CDownload::WriteBootImage(DWORD total, DWORD& written) {
  plugins::InputFile file;
  if (!file.Open(bootPath_)) return false;
  DWORD address = 0;
  // Progress is reported before each read, so a 0x18000-byte image gives 14 progress events, all
  // carrying the chunk size.
  while (written < total) {
    step_.Notify(EV_BOOT_WRITE, written, total, kImageChunk);
    std::fill(buffer_.begin(), buffer_.end(), 0);
    // The read asks for at most 7168 bytes, so the count always fits in a WORD.
    auto got = static_cast<WORD>(file.Read(buffer_.data(), kImageChunk));
    if (got == 0) break;  // the file shrank since the erase step measured it
    if (!WriteChunk(address, got)) {
      step_.Notify(EV_BOOT_WRITE_FAIL, written, total, 0);
      return false;
    }
    address += got;
    written += got;
  }
  return true;
}

bool CDownload::NandBootFin(DWORD written, DWORD total) {
  if (NandCommand(&CDLCmd::DLNandFin)) return true;
  step_.Notify(EV_BOOT_WRITE_FAIL, written, total, 0);
  return false;
}

// The init runs before the file is checked, so a missing or empty application file still leaves
// one init on the phone.
bool CDownload::DownloadAppImage() {
  if (appPath_.empty()) return true;
  if (!NandCommand(&CDLCmd::DLNandAppInit)) {
    step_.Notify(EV_MAIN_WRITE_FAIL);
    return false;
  }
  plugins::InputFile file;
  if (!file.Open(appPath_) || file.Length() == 0) {
    file.Close();
    step_.Notify(EV_MAIN_MISSING);
    return false;
  }
  const DWORD total = file.Length();
  DWORD address = 0;
  DWORD written = 0;
  for (;;) {
    std::fill(buffer_.begin(), buffer_.end(), 0);
    auto got = static_cast<WORD>(file.Read(buffer_.data(), kImageChunk));
    if (got == 0) break;
    // Unlike the boot writer, this reports progress only after a read that returned bytes.
    step_.Notify(EV_MAIN_WRITE, written, total, kImageChunk);
    if (!WriteChunk(address, got)) {
      file.Close();
      step_.Notify(EV_MAIN_WRITE_FAIL, written, total, 0);
      return false;
    }
    address += got;
    written += got;
  }
  file.Close();
  if (NandCommand(&CDLCmd::DLNandFin)) return true;
  step_.Notify(EV_MAIN_WRITE_FAIL, written, total, 0);
  return false;
}

bool CDownload::Reset() { return plugins::RestartRamLoader(step_); }

}  // namespace pellik
