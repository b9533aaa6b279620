/*
 * Drives one NOR download over a port as a fixed chain of steps, each run only when every step
 * before it succeeded. The shared start attaches the port, reads the boot-block words into
 * bbinfo_, sends the RAM loader and hands the words back. The ISO job then erases the ISO area and
 * writes its image and trailer. The whole job instead rebuilds the file system area, erases and
 * writes the boot area, erases the range before the main image, erases and writes the main area
 * and sends its checksum. Both restart the loader at the end. Addresses and lengths come from
 * bbinfo_ words and the host's ISO record, and buffer_ holds one write chunk.
 */
#include "plugins/lathen/download.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "plugins/common/bbinfo.h"
#include "plugins/common/download_events.h"
#include "plugins/common/erase_walk.h"
#include "plugins/common/export_guard.h"
#include "plugins/common/input_file.h"
#include "plugins/common/loader_steps.h"
#include "plugins/common/raw_loader.h"
#include "protocol/frame_link.h"

namespace lathen {

using plugins::BB_BOOT_LENGTH;
using plugins::BB_BOOT_START;
using plugins::BB_CHECKSUM_START;
using plugins::BB_FLASH_SIZE;
using plugins::BB_FLASH_TYPE;
using plugins::BB_MAIN_START;
using plugins::BB_WRITE_CHUNK;

namespace {

// buffer_ is this size, so kMaxImageChunk below is capped by it as well as by the request limit.
constexpr std::size_t kBufferSize = 24 * 1024;
constexpr DWORD kDefaultImageChunk = 16384;
// The most data one DLRamWrite carries: the request limit less the code,
// address, length and CRC.
constexpr DWORD kMaxImageChunk = static_cast<DWORD>(
    std::min<std::size_t>(kBufferSize, ferrel::FrameLink::kBufferSize - 1 - 4 - 4 - 2));
// The usable lower half of the 16 MiB part.
constexpr DWORD kUsableOf16MiB = 0x800000;

// Types 4 and 5 skip the file system rebuild and keep the full flash size as the main area's end,
// even on a 16 MiB part.
bool IsFlashType4or5(DWORD type) { return type == 4 || type == 5; }

}  // namespace

// cmd_ is declared before step_, so *cmd_ already exists when step_ binds to it; step_ must stay
// declared after cmd_.
CDownload::CDownload(HANDLE port, HANDLE& stop, Job job, const ISOPARTITIONINFO_S_TYPE* isoArea,
                     DownloadCallback callback, void* context)
    : cmd_(std::make_unique<CDLCmd>(stop)),
      port_(port),
      job_(std::move(job)),
      step_(*cmd_, &stop, callback, context),
      buffer_(kBufferSize, 0) {
  // Without a record isoArea_ stays zeroed, so HasIsoArea() is false and the rebuild neither
  // shortens nor skips anything.
  if (isoArea) std::memcpy(&isoArea_, isoArea, sizeof isoArea_);
}

CDownload::~CDownload() = default;

int CDownload::Run() {
  bool ok = AttachPort() && GetBBInfo() && DownloadRamLoader() && SetBBInfo();
  if (job_.isoJob) {
    ok = ok && EraseIsoArea() && WriteIsoImage() && Reset();
  } else {
    ok = ok && RebuildEfs() && EraseBootArea() && WriteBootImage() && ErasePreImageRange() && EraseMainArea() &&
         WriteMainImage() && Reset();
  }
  // Detach runs whichever step failed, AttachPort included.
  cmd_->Detach();
  return ok ? 1 : 0;
}

bool CDownload::AttachPort() { return plugins::AttachPort(*cmd_, port_); }

bool CDownload::GetBBInfo() {
  // The exchange's outcome is not checked: the run goes on with bbinfo_ and eraseBlock_ as the
  // call leaves them, and eraseBlock_ starts at 4096.
  plugins::GetBBInfo(step_, bbinfo_, eraseBlock_, plugins::PausePlan::None());
  return true;
}

bool CDownload::DownloadRamLoader() {
  return plugins::DownloadRawLoader(step_, job_.ramLoaderPath, plugins::RawLoaderForm::Nor(bbinfo_), flashInfo_,
                                    eraseBlock_);
}

bool CDownload::SetBBInfo() { return plugins::SetBBInfo(step_, bbinfo_); }

DWORD CDownload::ImageChunk() const { return plugins::IsFlashType7(bbinfo_) ? Word(BB_WRITE_CHUNK) : kDefaultImageChunk; }

bool CDownload::EraseRange(DWORD start, DWORD total, int progressCode, int failureCode, DWORD pauseMs) {
  plugins::EraseWalk walk;
  walk.start = start;
  walk.total = total;
  walk.block = eraseBlock_;
  walk.progressCode = progressCode;
  walk.failureCode = failureCode;
  walk.pause = plugins::PausePlan::Fixed(pauseMs);
  // The lambda captures this by reference and is only called inside RunEraseWalk.
  walk.erase = [&](DWORD address, DWORD length) { return cmd_->DLRamErase(address, length); };
  return plugins::RunEraseWalk(step_, walk);
}

bool CDownload::RebuildEfs() {
  if (IsFlashType4or5(Word(BB_FLASH_TYPE)) || !job_.eraseFlag || Word(BB_FLASH_SIZE) != plugins::kFlash16MiB)
    return true;
  // Example: an ISO area at 0x600000 of 0x100000 bytes gives total 0x700000. The walk erases 0 to
  // 0x600000, jumps to 0x700000 and ends at 0x800000, so total counts only erased bytes.
  DWORD total = kUsableOf16MiB;
  if (HasIsoArea() && isoArea_.length < kUsableOf16MiB) total -= isoArea_.length;
  plugins::EraseWalk walk;
  walk.start = 0;
  walk.total = total;
  walk.block = eraseBlock_;
  walk.progressCode = EV_EFS_ERASE;
  walk.failureCode = EV_EFS_ERASE_FAIL;
  walk.pause = plugins::PausePlan::Fixed(50);
  walk.erase = [&](DWORD address, DWORD length) { return cmd_->DLRamRebEFS(address, length); };
  if (HasIsoArea()) {
    // The file system walk steps over the ISO area.
    const std::uint64_t start = isoArea_.start;
    const std::uint64_t end = start + isoArea_.length;
    walk.nextAddress = [start, end](DWORD address) {
      return (address >= start && address < end) ? static_cast<DWORD>(end) : address;
    };
  }
  return plugins::RunEraseWalk(step_, walk);
}

bool CDownload::EraseBootArea() {
  // Only the path is checked here; the image file itself is first opened by WriteBootImage, after
  // this erase.
  if (job_.bootPath.empty()) return true;
  return EraseRange(Word(BB_BOOT_START), Word(BB_BOOT_LENGTH), EV_BOOT_ERASE, EV_BOOT_ERASE_FAIL, 50);
}

bool CDownload::WriteBootImage() {
  if (job_.bootPath.empty()) return true;
  WordSum unused;
  DWORD length = 0;
  return WriteImage(job_.bootPath, Word(BB_BOOT_START), {EV_BOOT_MISSING, EV_BOOT_WRITE, EV_BOOT_WRITE_FAIL}, unused,
                    length);
}

bool CDownload::ErasePreImageRange() {
  if (job_.mainPath.empty()) return true;
  const DWORD start = Word(BB_CHECKSUM_START);
  const DWORD end = Word(BB_MAIN_START);
  if (end < start) {
    // The phone's words give no range: nothing is erased.
    step_.Notify(EV_CHECKSUM_ERASE_FAIL);
    return false;
  }
  // An empty range also ends the run, but without an event of its own.
  if (end == start) return false;
  return EraseRange(start, end - start, EV_CHECKSUM_ERASE, EV_CHECKSUM_ERASE_FAIL, 50);
}

bool CDownload::EraseMainArea() {
  if (job_.mainPath.empty()) return true;
  const DWORD start = Word(BB_MAIN_START);
  DWORD length = 0;
  // With the erase flag the area runs from the main start to the flash size, or to 0x800000 on a
  // 16 MiB part of other types. For example, main start 0x20000 on a 4 MiB part gives 0x3E0000
  // bytes.
  if (job_.eraseFlag) {
    DWORD end = Word(BB_FLASH_SIZE);
    if (!IsFlashType4or5(Word(BB_FLASH_TYPE)) && end == plugins::kFlash16MiB) end = kUsableOf16MiB;
    if (end < start) {
      step_.Notify(EV_MAIN_ERASE_FAIL);
      return false;
    }
    length = end - start;
  } else {
    // Without the flag only the file's length is erased, so a missing or empty main image stops
    // the run before any main erase.
    plugins::InputFile file;
    if (!file.Open(job_.mainPath) || file.Length() == 0) {
      step_.Notify(EV_MAIN_MISSING);
      return false;
    }
    length = file.Length();
  }
  return EraseRange(start, length, EV_MAIN_ERASE, EV_MAIN_ERASE_FAIL, 50);
}

bool CDownload::WriteMainImage() {
  if (job_.mainPath.empty()) return true;
  WordSum sum;
  DWORD length = 0;
  return WriteImage(job_.mainPath, Word(BB_MAIN_START), {EV_MAIN_MISSING, EV_MAIN_WRITE, EV_MAIN_WRITE_FAIL}, sum,
                    length) &&
         WriteChecksum(length, sum.Value());
}

bool CDownload::WriteChecksum(DWORD length, DWORD sum) {
  // A checksum start word of 0 fails the step, so the run ends before Reset; otherwise there are
  // up to five tries with no pauses.
  if (Word(BB_CHECKSUM_START) != 0) {
    step_.Notify(EV_CHECKSUM_WRITE);
    if (step_.Retry(5, plugins::PausePlan::None(),
                    [&] { return plugins::Ok(cmd_->DLRamWriteChecksum(length, sum)); }))
      return true;
  }
  step_.Notify(EV_CHECKSUM_WRITE_FAIL);
  return false;
}

bool CDownload::EraseIsoArea() {
  // The area is erased even when no ISO image path is given.
  return EraseRange(isoArea_.start, isoArea_.length, EV_ISO_ERASE, EV_ISO_ERASE_FAIL, 40);
}

bool CDownload::WriteIsoImage() {
  if (job_.isoPath.empty()) return true;
  WordSum sum;
  DWORD length = 0;
  return WriteImage(job_.isoPath, isoArea_.writeAddr, {EV_ISO_MISSING, EV_ISO_WRITE, EV_ISO_WRITE_FAIL}, sum,
                    length) &&
         WriteIsoTrailer(length, sum.Value());
}

bool CDownload::WriteIsoTrailer(DWORD length, DWORD sum) {
  step_.Notify(EV_CHECKSUM_WRITE);
  // The trailer goes to the area start, apart from writeAddr where the image lies, and only after
  // the whole image was accepted.
  const auto trailer = IsoTrailer(length, sum);
  if (step_.Retry(5, plugins::PausePlan::Backoff(), [&] {
        return plugins::Ok(cmd_->DLRamWrite(isoArea_.start, static_cast<DWORD>(trailer.size()), trailer.data()));
      }))
    return true;
  step_.Notify(EV_CHECKSUM_WRITE_FAIL);
  return false;
}

bool CDownload::WriteImage(const std::string& path, DWORD address, ImageCodes codes, WordSum& sum, DWORD& length) {
  plugins::InputFile file;
  if (!file.Open(path) || file.Length() == 0) {
    step_.Notify(codes.missing);
    return false;
  }
  length = file.Length();
  const DWORD chunk = ImageChunk();
  // A zero chunk would read nothing, and one over kMaxImageChunk would not fit buffer_ or one
  // request.
  if (chunk == 0 || chunk > kMaxImageChunk) {
    // A chunk size from the phone that no write can carry.
    step_.Notify(codes.failure, 0, length, 0);
    return false;
  }
  DWORD written = 0;
  for (;;) {
    // Clearing stops a short last read from leaving the previous chunk's bytes in the buffer.
    std::fill(buffer_.begin(), buffer_.end(), 0);
    const auto got = static_cast<DWORD>(file.Read(buffer_.data(), chunk));
    if (got == 0) break;
    // Example: 40000 bytes at 16384 are read as 16384, 16384 and 7232, with progress reported at
    // 0, 16384 and 32768.
    step_.Notify(codes.progress, written, length, chunk);
    if (!step_.Retry(5, plugins::PausePlan::Backoff(),
                     [&] { return plugins::Ok(cmd_->DLRamWrite(address, got, buffer_.data())); })) {
      step_.Notify(codes.failure, written, length, 0);
      return false;
    }
    // A chunk enters the sum only after its write was accepted, so retried writes count once.
    sum.Add(buffer_.data(), got);
    address += got;
    written += got;
    step_.Pause(5);
  }
  return true;
}

bool CDownload::Reset() { return plugins::RestartRamLoader(step_); }

}  // namespace lathen
