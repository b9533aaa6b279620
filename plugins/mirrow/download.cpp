/*
 * Runs one multi-image download. Run attaches the port, then resolves the layout and every file
 * path from config.ini before anything is sent to the phone. The phone steps are then chained so
 * that the first failure ends the run. PrepareImages fills partitionPath_, headers_ and images_ by
 * image type. DownloadRamLoader sets streamChunk_ from the loader's hello and may swap in a
 * per-flash type-2 file. DownloadImages then opens and streams each image through the shared
 * step_.
 */
#include "plugins/mirrow/download.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/common/appfolder.h"
#include "engine/common/configkeys.h"
#include "platform/pathpart.h"
#include "plugins/common/download_events.h"
#include "plugins/common/export_guard.h"
#include "plugins/common/hex_loader.h"
#include "plugins/common/input_file.h"
#include "plugins/common/loader_steps.h"

namespace mirrow {
namespace {

using plugins::Ok;
using plugins::PausePlan;

// Stream chunk used when the loader's hello reports a largest block of 0.
constexpr DWORD kDefaultChunk = 1024;
constexpr DWORD kTransferBuffer = 16 * 1024;  // the largest stream chunk
constexpr std::size_t kTableBytes = 1024;      // partition table and image headers
// Image type of the configuration-data header, whose file may be replaced once the flash name is
// known.
constexpr BYTE kConfigDataType = 2;
// Missing index reported for the configuration-data header, the same as kConfigData's.
constexpr DWORD kConfigDataMissing = 5;
// The only flash name, compared without case, for which MSM6085 and MSM6055 accept the folder's
// own configuration-data header.
constexpr char kFallbackFlash[] = "samsung_k91g08";

// Present: the path is not empty and names a file that opens and is not empty.
bool Present(const std::string& path) {
  plugins::InputFile file;
  return file.Open(path) && file.Length() != 0;
}

// Up to 1024 bytes of a file into a cleared buffer; false when it does not open.
bool ReadSmallFile(const std::string& path, BYTE (&buffer)[kTableBytes], WORD& length) {
  // The buffer is cleared first, so a short file leaves zeros after its bytes; only the first 1024
  // bytes are read, so length never exceeds 1024.
  std::memset(buffer, 0, sizeof buffer);
  plugins::InputFile file;
  if (!file.Open(path)) return false;
  length = static_cast<WORD>(file.Read(buffer, sizeof buffer));
  return true;
}

}  // namespace

// ramLoaderPath_ reads options_ after the move, which works because options_ is declared before
// it; step_ is declared last and takes *cmd_, so cmd_ is built first.
CDownload::CDownload(HANDLE port, HANDLE& stop, Options options, DownloadCallback callback, void* context)
    : cmd_(std::make_unique<CDLCmd>(stop)),
      port_(port),
      options_(std::move(options)),
      ramLoaderPath_(options_.folder + options_.ramLoaderName),
      config_(std::make_unique<CIniFile>(GetAppDir() + "config.ini")),
      step_(*cmd_, &stop, callback, context) {}

// The command object goes without detaching: the port stays the host's.
CDownload::~CDownload() = default;

int CDownload::Run() {
  // A failed attach returns 0 with no event, and PrepareImages reports its own missing-file events
  // before the loader is sent.
  if (!plugins::AttachPort(*cmd_, port_) || !PrepareImages()) return 0;
  plugins::RequestParams(step_);
  // The && chain keeps the steps in order and stops at the first one that returns false.
  bool ok = DownloadRamLoader() && EraseAll() && SendPartitionTable() && FormatFileSystem() && DownloadImages() &&
            Reset();
  return ok ? 1 : 0;
}

std::string CDownload::FileName(const char* key) const {
  // Reads the name under section Kestrin, falling back to the built-in name for the key.
  return config_->ReadString(cfg::kKestrin, key, DefaultFileName(key));
}

bool CDownload::PrepareImages() {
  // The MSM type is the key in section MULTYPE; without an entry the value is "Unknown", which no
  // layout matches.
  const std::string layoutName = config_->ReadString(cfg::kMulType, options_.msmType, "Unknown");
  if (!ParseLayout(layoutName, layout_)) {
    step_.Notify(EV_UNKNOWN_LAYOUT);
    return false;
  }
  if (!Present(ramLoaderPath_)) {
    step_.Notify(EV_RAM_MISSING);
    return false;
  }
  // Files are checked in LayoutFiles order, so the first missing one decides the index reported;
  // QCSBLH is unchecked here and settled after the hello.
  for (const SetFile& f : LayoutFiles(layout_, options_.trusted)) {
    const std::string path = options_.folder + FileName(f.key);
    if (f.checked && !Present(path)) {
      step_.Notify(EV_IMAGE_FILE_MISSING, f.missingIndex);
      return false;
    }
    switch (f.role) {
      case SetFile::Role::PartitionTable: partitionPath_ = path; break;
      case SetFile::Role::Header: headers_[f.type] = path; break;
      case SetFile::Role::Image:
        images_[f.type] = path;
        // Kept so SelectConfigHeader can check or replace it once the flash name is known.
        if (f.type == kConfigDataType) configHeaderPath_ = path;
        break;
    }
  }
  return true;
}

bool CDownload::DownloadRamLoader() {
  plugins::LoaderHello hello;
  if (!plugins::DownloadHexLoader(step_, ramLoaderPath_, plugins::HexLoaderBase(options_.msmType, true), hello))
    return false;
  // A largest block of 65536 gives 16384, the buffer size; 0 gives 1024.
  streamChunk_ = hello.largestBlock == 0 ? kDefaultChunk : std::min(hello.largestBlock, kTransferBuffer);
  return SelectConfigHeader(hello.flashName);
}

bool CDownload::SelectConfigHeader(const std::string& flashName) {
  // Other MSM types keep the folder's header; an empty path means the layout has no type-2 image.
  if (options_.msmType != "MSM6085" && options_.msmType != "MSM6055") {
    if (configHeaderPath_.empty() || Present(configHeaderPath_)) return true;
    step_.Notify(EV_IMAGE_FILE_MISSING, kConfigDataMissing);
    return false;
  }

  step_.Notify(EV_FLASH_NAME, 0, 0, 0, flashName.c_str());
  step_.Pause(1500);
  // The flash name comes from the phone: it may name one folder and nothing
  // else.
  if (plat::IsPlainPathPart(flashName)) {
    // The QCSBLH path section may map the flash name to a folder; without an entry, the flash name
    // itself is used as the folder.
    const std::string flashFolder = config_->ReadString(cfg::kQcsblhPathSection, flashName, flashName);
    const std::string perFlash = options_.folder + config_->ReadString(cfg::kQcsblhPath) + "/" + flashFolder + "/" +
                                 FileName("QCSBLH");
    if (Present(perFlash)) {
      // The per-flash file replaces type 2 only when the layout collected a type-2 image.
      if (images_.count(kConfigDataType)) {
        images_[kConfigDataType] = perFlash;
        configHeaderPath_ = perFlash;
      }
      return true;
    }
    // With no per-flash file, only the fallback flash may use the folder's header, and only if
    // that file is present; any other name reports index 5.
    if (strcasecmp(flashName.c_str(), kFallbackFlash) == 0 && Present(configHeaderPath_)) return true;
  }
  step_.Notify(EV_IMAGE_FILE_MISSING, kConfigDataMissing);
  return false;
}

bool CDownload::EraseAll() {
  if (!options_.eraseAll) return true;
  step_.Notify(EV_ERASE_ALL);
  // Up to three tries with a fixed 50 ms pause plan.
  if (step_.Retry(3, PausePlan::Fixed(50), [&] { return Ok(cmd_->MLDLEraseFlash(0xFFFFFFFF, 0xFFFFFFFF)); }))
    return true;
  step_.Notify(EV_ERASE_ALL_FAIL);
  return false;
}

bool CDownload::SendPartitionTable() {
  cmd_->MLDLClose();
  BYTE table[kTableBytes];
  WORD length = 0;
  if (!ReadSmallFile(partitionPath_, table, length)) return false;
  // A table file that cannot be opened ends the run without an event; the security mode is set
  // between reading the table and sending it.
  if (!SetSecurityMode()) return false;
  step_.Notify(EV_IMAGE_WRITE, 0);
  // The phone may keep a table of its own: the same table again with the
  // override after five refusals.
  for (BYTE override : {0, 1}) {
    // Override 0 is tried five times first, then override 1; the tests see five 100 ms pauses
    // before the override pass succeeds.
    if (step_.Retry(5, PausePlan::Fixed(100), [&] { return Ok(cmd_->MLDLPartTbl(length, override, table)); }))
      return true;
  }
  return false;
}

bool CDownload::SetSecurityMode() {
  step_.Pause(1000);
  // A trusted download sends mode 1, otherwise 0, after the 1000 ms pause above.
  if (step_.Retry(3, PausePlan::Fixed(500), [&] { return Ok(cmd_->MLDLSecMode(options_.trusted ? 1 : 0)); }))
    return true;
  step_.Notify(EV_SECURITY_MODE_FAIL);
  return false;
}

bool CDownload::FormatFileSystem() {
  if (!options_.formatFileSystem) return true;
  step_.Notify(EV_FORMAT_FS);
  if (step_.Retry(3, PausePlan::Fixed(50), [&] { return Ok(cmd_->FormatFileSystem()); })) return true;
  step_.Notify(EV_FORMAT_FS_FAIL);
  return false;
}

bool CDownload::DownloadImages() {
  // SecBoot20 layouts give a fixed order; the others use every collected type in ascending map
  // order, such as 1, 2, 3, 4, 5, 6, 10 for an untrusted MultiImg10_2.
  std::vector<BYTE> order = FixedWriteOrder(layout_);
  if (order.empty()) {
    for (const auto& [type, path] : images_) order.push_back(type);
  }
  for (BYTE type : order) {
    auto image = images_.find(type);
    // A type in the order with no collected file ends the run without an event.
    if (image == images_.end() || !WriteImage(image->second, type)) return false;
  }
  return true;
}

void CDownload::OpenImage(BYTE type) {
  auto header = headers_.find(type);
  // Only MultiImg10 layouts send a header, and only for the types that have one.
  if (IsMultiImg10(layout_) && header != headers_.end()) {
    BYTE bytes[kTableBytes];
    WORD length = 0;
    // An unreadable header is reported and the open is skipped, yet WriteImage still streams the
    // image.
    if (!ReadSmallFile(header->second, bytes, length)) {
      step_.Notify(EV_IMAGE_WRITE_FAIL, type);
      return;
    }
    step_.Notify(EV_IMAGE_WRITE, type);
    if (!step_.Retry(5, PausePlan::Backoff(), [&] { return Ok(cmd_->MLDLOpenMulti(type, bytes, length)); }))
      step_.Notify(EV_IMAGE_WRITE_FAIL, type);
    return;
  }
  step_.Notify(EV_IMAGE_WRITE, type);
  if (!step_.Retry(5, PausePlan::Backoff(), [&] { return Ok(cmd_->MLDLOpenMulti(type)); }))
    step_.Notify(EV_IMAGE_WRITE_FAIL, type);
}

bool CDownload::WriteImage(const std::string& path, BYTE type) {
  // OpenImage gives no result, so the image is streamed even after a failed open; the phone's
  // refusal of the first chunk then ends the run.
  OpenImage(type);
  bool ok = false;
  plugins::InputFile file;
  if (file.Open(path)) {
    const DWORD total = file.Length();
    // streamChunk_ never exceeds this buffer, so every read fits, and 16384 also fits the WORD
    // cast.
    std::vector<BYTE> buffer(kTransferBuffer);
    DWORD address = 0;
    ok = true;
    for (;;) {
      // Reads continue until one returns 0; address advances by the bytes sent, so a 2100-byte
      // image with 4096-byte chunks goes as one chunk at address 0.
      const auto got = static_cast<DWORD>(file.Read(buffer.data(), streamChunk_));
      if (got == 0) break;
      if (!plugins::StreamChunk(step_, address, static_cast<WORD>(got), buffer.data())) {
        // The event carries this chunk's size and the file's total, such as 2100, 2100 for a
        // single-chunk image.
        step_.Notify(EV_IMAGE_WRITE_FAIL, type, got, total);
        ok = false;
        break;
      }
      address += got;
      step_.Notify(EV_IMAGE_WRITE, type, got, total);
    }
    file.Close();
  }
  // The image is closed whether or not the file opened or the streaming succeeded.
  plugins::CloseImage(step_);
  return ok;
}

// eraseAll is passed to the restart as its BOOL value; the tests see it in the restart event.
bool CDownload::Reset() { return plugins::RestartStreaming(step_, static_cast<DWORD>(options_.eraseAll)); }

}  // namespace mirrow
