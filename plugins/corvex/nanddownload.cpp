/*
 * Writes a saved NAND factory image back to a phone. The RAM loader goes down first, and the flash
 * name it reports picks the folder in which the container is found, split or single-file. The
 * table and header fix the block size and total, the file must hold every partition's data, and
 * MSM type and flash name must agree before the flash is erased in 16-block chunks and the
 * security mode is set. Each partition's data is then streamed in 1024-byte chunks and its unused
 * blocks skipped, so the file position carries from one partition to the next.
 */
#include "plugins/corvex/nanddownload.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/common/filefinder.h"
#include "platform/pathpart.h"
#include "plugins/common/download_events.h"
#include "plugins/common/hex_loader.h"
#include "plugins/common/loader_steps.h"

namespace corvex {
namespace {

using plugins::Ok;
using plugins::PausePlan;

constexpr DWORD kStreamChunk = 1024;
constexpr DWORD kEraseChunkBlocks = 16;
constexpr WORD kPartitionInfoBytes = 512;
constexpr std::size_t kPartitionInfoCount = 12;  // u32 entry count
constexpr std::size_t kPartitionInfoEntries = 32;
constexpr std::size_t kPartitionInfoEntry = 28;
constexpr DWORD kPartitionInfoMaxEntries = 16;  // as many as the first 464 bytes reach

DWORD Le32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

CNandDownload::CNandDownload(CDLCmd& cmd, BYTE trusted, std::string msmType, std::string folder,
                             std::string ramLoaderPath, DownloadCallback callback, void* context)
    : CDownload(cmd, std::move(msmType), std::string(), std::move(ramLoaderPath), callback, context),
      folder_(std::move(folder)),
      trusted_(trusted) {}

CNandDownload::~CNandDownload() = default;

// The steps are chained with &&, so each runs only when all before it succeeded; later steps read
// members the earlier ones set.
bool CNandDownload::Download() {
  plugins::RequestParams(step_);
  step_.Pause(200);
  return DownloadRamLoader() && LocateImage() && CheckImage() && EraseFlash() && SetSecurityMode() &&
         WritePartitions() && plugins::RestartStreaming(step_, 0);
}

// Keeps the flash name the loader reports; FindContainer and CheckImage read it.
bool CNandDownload::DownloadRamLoader() {
  plugins::LoaderHello hello;
  if (!plugins::DownloadHexLoader(step_, ramLoaderPath_, plugins::HexLoaderBase(msmType_, false), hello))
    return false;
  flashName_ = hello.flashName;
  return true;
}

// FindContainer fills the path, table, header and data offset, and PartitionsFit then sets
// blockBytes_ and total_, which ContainerWhole needs. The file is left at the data offset so
// WritePartition reads straight on. Any failure closes the image and sends one unreadable event.
bool CNandDownload::LocateImage() {
  if (FindContainer() && PartitionsFit() && image_.Open(imagePath_) && ContainerWhole() && image_.Seek(dataOffset_))
    return true;
  image_.Close();
  step_.Notify(EV_SAVED_IMAGE_UNREADABLE);
  return false;
}

bool CNandDownload::FindContainer() {
  // The flash name comes from the phone: it may name a sub-folder and
  // nothing else. A name that is not a plain folder name is not used as
  // one; the search stays in the chosen folder.
  if (plat::IsPlainPathPart(flashName_)) {
    // When a match for the flash name exists in the chosen folder, the search moves into it, and
    // further into a DataIO match there.
    std::string flashFolder = CFileFinder(folder_, "").FindFirst(flashName_);
    if (!flashFolder.empty()) {
      folder_ = flashFolder;
      std::string dataIo = CFileFinder(folder_, "").FindFirst("DataIO");
      if (!dataIo.empty()) folder_ = dataIo;
    }
  }

  CFileFinder mbn(folder_, ".mbn");
  std::string data = mbn.FindFirst("factoryImage");
  std::string table = mbn.FindFirst("partitionTable");
  std::string head = mbn.FindFirst("head");
  // The split form needs all three files and both reads to succeed; its image data starts at
  // offset 0.
  if (!data.empty() && !table.empty() && !head.empty()) {
    imagePath_ = data;
    dataOffset_ = 0;
    return CImageFile(table).ReadPartitionTable(partitions_) && CImageFile(head).ReadHeaderInfo(header_);
  }

  // Otherwise a single file. Its read results are ignored, so an unreadable part leaves the offset
  // at 0 or the table empty, and the later checks decide.
  imagePath_ = mbn.FindFirst("FactoryImage2*");
  if (imagePath_.empty()) return false;
  // Only the match decides: a file that cannot be read fails at its open.
  CImageFile container(imagePath_);
  container.GetDataOffset(dataOffset_);
  container.ReadHeaderInfo(header_);
  container.ReadPartitionTable(partitions_);
  return true;
}

// Rejects a partition whose last block comes before its first or whose data blocks outnumber its
// span. With page size "2048", 100 data blocks make 13516800 bytes. Sums are kept in 64 bits and
// must fit 32, because total_ and the write offsets are DWORDs.
bool CNandDownload::PartitionsFit() {
  std::uint64_t dataBlocks = 0;
  for (const PartitionEntry& p : partitions_) {
    if (p.lastBlock < p.firstBlock || p.dataBlocks > std::uint64_t{p.lastBlock} - p.firstBlock + 1) return false;
    dataBlocks += p.dataBlocks;
  }
  const std::uint64_t block = GetBlockBytes(PageBytesValue(header_.pageBytes));
  if (block > 0xFFFFFFFF || dataBlocks * block > 0xFFFFFFFF) return false;
  blockBytes_ = static_cast<DWORD>(block);
  total_ = static_cast<DWORD>(dataBlocks * block);
  return true;
}

// Example with 0x4200-byte blocks and 12 blocks after D: blocks 0 to 9 with 4 data blocks fit and
// leave 2 blocks, so a next partition with 3 data blocks fails. A table with no data at all is
// refused.
bool CNandDownload::ContainerWhole() const {
  const std::uint64_t size = image_.Size();
  if (dataOffset_ >= size) return false;
  // Each partition's blocks follow the previous one's from the data offset;
  // the blocks after its data are skipped, so only the data must be there.
  std::uint64_t left = size - dataOffset_;  // from the start of the partition's blocks
  bool anyData = false;
  for (const PartitionEntry& p : partitions_) {
    const std::uint64_t data = std::uint64_t{p.dataBlocks} * blockBytes_;  // fits: PartitionsFit
    if (data > left) return false;
    anyData = anyData || data > 0;
    const std::uint64_t span = (std::uint64_t{p.lastBlock} - p.firstBlock + 1) * blockBytes_;
    // Clamped at 0 so left cannot wrap when the file ends inside a partition's unused blocks.
    left = span < left ? left - span : 0;
  }
  return anyData;
}

bool CNandDownload::CheckImage() {
  // Compares the first seven characters of the header's MSM case-insensitively with the whole
  // phone type, so "msm6250xyz" matches "MSM6250". Either side empty skips the check; flash names
  // must match exactly.
  if (!msmType_.empty() && !header_.msm.empty() && Lower(header_.msm.substr(0, 7)) != Lower(msmType_)) {
    step_.Notify(EV_MSM_MISMATCH);
    return false;
  }
  if (!flashName_.empty() && !header_.flashDevice.empty() && flashName_ != header_.flashDevice) {
    step_.Notify(EV_FLASH_MISMATCH, 0, 0, 0, flashName_.c_str());
    return false;
  }
  return true;
}

bool CNandDownload::QueryEraseBlocks(DWORD& blocks) {
  BYTE info[kPartitionInfoBytes];
  // Up to three tries with backoff pauses. The buffer is zeroed before each, so a failed try
  // leaves no old bytes.
  bool read = step_.Retry(3, PausePlan::Backoff(), [&] {
    std::memset(info, 0, sizeof info);
    return Ok(cmd_.DLQueryPartitionInfo(info, kPartitionInfoBytes));
  });
  if (!read) return false;
  DWORD count = Le32(info + kPartitionInfoCount);
  // A count of 0 or over 16 is refused. With 16, the last entry starts at byte 452 and both words
  // read from it lie inside the 512 bytes.
  if (count == 0 || count > kPartitionInfoMaxEntries) return false;
  const BYTE* last = info + kPartitionInfoEntries + kPartitionInfoEntry * (count - 1);
  // The block count is the sum of the last entry's first two words, e.g. 1000 and 24 give 1024.
  blocks = Le32(last) + Le32(last + 4);
  return true;
}

bool CNandDownload::EraseFlash() {
  DWORD blocks = 0;
  // When the query fails, the last partition's last block plus one is used; an empty table erases
  // nothing.
  if (!QueryEraseBlocks(blocks)) blocks = partitions_.empty() ? 0 : partitions_.back().lastBlock + 1;

  bool erased = true;
  // For 40 blocks the chunks are 16, 16 and 8, each tried up to five times 10 ms apart. A failing
  // chunk reports where it stopped and ends the loop, but the wait below still runs.
  for (DWORD done = 0; done < blocks;) {
    DWORD count = std::min(kEraseChunkBlocks, blocks - done);
    if (!step_.Retry(5, PausePlan::Fixed(10), [&] { return Ok(cmd_.MLDLEraseFlash(done, count)); })) {
      step_.Notify(EV_EFS_ERASE_FAIL, done, blocks, 0);
      erased = false;
      break;
    }
    step_.Notify(EV_EFS_ERASE, done, blocks, count);
    done += count;
  }

  // The loader may take a while to come back after an erase.
  auto hello = std::make_unique<PARAMS_S_ML_TYPE>();
  // Up to 60 tries 50 ms apart, about 3 s. Its result is ignored; the erase result decides.
  step_.Retry(60, PausePlan::Fixed(50), [&] {
    *hello = PARAMS_S_ML_TYPE{};
    return Ok(cmd_.MLDLRamNop(*hello));
  });
  return erased;
}

bool CNandDownload::SetSecurityMode() {
  // Any non-zero trusted byte selects mode 1.
  if (step_.Retry(3, PausePlan::Fixed(10), [&] { return Ok(cmd_.MLDLSecMode(trusted_ ? 1 : 0)); })) return true;
  step_.Notify(EV_SECURITY_MODE_FAIL);
  return false;
}

bool CNandDownload::WritePartitions() {
  for (const PartitionEntry& p : partitions_) {
    // Partitions go in table order, the order in which ContainerWhole checked the file layout; the
    // first failure stops the rest.
    if (!WritePartition(p)) return false;
  }
  return true;
}

bool CNandDownload::WritePartition(const PartitionEntry& partition) {
  step_.Notify(EV_IMAGE_WRITE, kSaveImageType);
  if (!step_.Retry(5, PausePlan::Backoff(),
                   [&] { return Ok(cmd_.MLDLOpenMulti(partition.firstBlock, partition.lastBlock)); })) {
    step_.Notify(EV_IMAGE_WRITE_FAIL, kSaveImageType);
    return false;
  }

  // One 0x4200-byte block is sixteen 1024-byte chunks and one of 512. The offset passed is counted
  // from the partition's start.
  const DWORD bytes = partition.dataBlocks * blockBytes_;  // fits: PartitionsFit
  BYTE buffer[kStreamChunk];
  DWORD chunk = 0;
  bool ok = true;
  for (DWORD offset = 0; offset < bytes; offset += chunk) {
    chunk = std::min(kStreamChunk, bytes - offset);
    std::memset(buffer, 0, sizeof buffer);
    // Fewer bytes than the chunk fails the partition.
    if (image_.Read(buffer, chunk) != chunk) {
      ok = false;
      break;
    }
    step_.Notify(EV_IMAGE_WRITE, kSaveImageType, chunk, total_);
    bool written = plugins::StreamChunk(step_, offset, static_cast<WORD>(chunk), buffer);
    // Pauses 5 ms after each chunk, written or not.
    step_.Pause(5);
    if (!written) {
      ok = false;
      break;
    }
  }
  // The blocks of the partition that hold no data are not written.
  const std::uint64_t unused = std::uint64_t{partition.lastBlock} - partition.firstBlock + 1 - partition.dataBlocks;
  // Skipping the unused blocks puts the file at the next partition's first data block, matching
  // the layout ContainerWhole checked.
  if (ok) ok = image_.Skip(unused * blockBytes_);
  // The failure event carries the size of the last chunk tried.
  if (!ok) step_.Notify(EV_IMAGE_WRITE_FAIL, kSaveImageType, chunk, total_);
  // Runs once the partition was opened, whether writing passed or failed.
  plugins::CloseImage(step_);
  return ok;
}

}  // namespace corvex
