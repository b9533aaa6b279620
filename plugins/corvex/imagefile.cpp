/*
 * Reads the saved factory image container, opening the file anew for each read. The header size
 * and data offset are each read once and kept, and both stay 0 when the 22 characters are missing
 * at offset 8, so a bare table file is read from offset 0. Header text is turned into
 * blank-separated text and searched for three keys, and the partition table is cut into 16-byte
 * records up to its end marker. Two free functions turn the page size text into a block size.
 */
#include "plugins/corvex/imagefile.h"

#include <algorithm>
#include <cstring>

#include "plugins/common/input_file.h"

namespace corvex {
namespace {

constexpr char kMagic[] = "Image file with header";
constexpr std::size_t kMagicLength = sizeof kMagic - 1;  // 22
constexpr std::uint64_t kMagicOffset = 8;
constexpr std::uint64_t kHeaderTextOffset = 80;
constexpr std::size_t kHeaderTextMax = 1023;
constexpr std::size_t kTableMax = 1024;
constexpr std::size_t kRecordBytes = 16;
constexpr DWORD kTableEnd = 0xFFFFFFFF;

// Little-endian: bytes 00 02 00 00 give 0x200 (512).
DWORD Le32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

CImageFile::CImageFile(std::string path) : path_(std::move(path)) {}

std::size_t CImageFile::ReadAt(std::uint64_t offset, BYTE* destination, std::size_t count) const {
  plugins::InputFile file;
  if (!file.Open(path_) || !file.Seek(offset)) return 0;
  return file.Read(destination, count);
}

// A file shorter than 30 bytes reads fewer than 22 characters and counts as no header image.
bool CImageFile::IsHeaderImage() const {
  BYTE magic[kMagicLength] = {};
  return ReadAt(kMagicOffset, magic, kMagicLength) == kMagicLength &&
         std::memcmp(magic, kMagic, kMagicLength) == 0;
}

// A failed read returns false without setting the flag, so the next call reads again.
bool CImageFile::GetHeaderSize() {
  if (headerSizeRead_) return true;
  if (IsHeaderImage()) {
    BYTE word[4] = {};
    if (ReadAt(0, word, 4) != 4) return false;
    headerSize_ = Le32(word);
  }
  headerSizeRead_ = true;
  return true;
}

// Always true. A failed read leaves the kept offset at 0 and the flag unset, so a later call reads
// again.
bool CImageFile::GetDataOffset(DWORD& dataOffset) {
  if (!dataOffsetRead_ && IsHeaderImage()) {
    BYTE word[4] = {};
    if (ReadAt(4, word, 4) == 4) {
      dataOffset_ = Le32(word);
      dataOffsetRead_ = true;
    }
  }
  dataOffset = dataOffset_;
  return true;
}

bool CImageFile::ReadHeaderInfo(HeaderInfo& info) {
  if (!GetHeaderSize()) return false;
  info = HeaderInfo{};
  if (headerSize_ <= kHeaderTextOffset) return true;
  // For H = 600 the text is the 520 bytes from offset 80; a larger H is cut to 1023 bytes.
  std::size_t n = std::min<std::uint64_t>(headerSize_ - kHeaderTextOffset, kHeaderTextMax);
  BYTE buffer[kHeaderTextMax] = {};
  // Only the bytes the file really holds make up the text.
  n = ReadAt(kHeaderTextOffset, buffer, n);
  std::string text(reinterpret_cast<const char*>(buffer), n);
  // Zero bytes become blanks so GetValue treats them as separators.
  std::replace(text.begin(), text.end(), '\0', ' ');
  info.msm = GetValue(text, "msm");
  info.flashDevice = GetValue(text, "flash_device");
  info.pageBytes = GetValue(text, "page_bytes_user");
  return true;
}

bool CImageFile::ReadPartitionTable(std::vector<PartitionEntry>& entries) {
  entries.clear();
  DWORD dataOffset = 0;
  if (!GetHeaderSize() || !GetDataOffset(dataOffset)) return false;
  plugins::InputFile file;
  if (!file.Open(path_)) return false;
  // The table lies between H and D; a bare table file is read from 0.
  std::size_t n = kTableMax;
  // For H = 0x200 and D = 0x600, 1024 bytes are read. A D at or before H leaves n at 0 and an
  // empty list.
  if (headerSize_ != 0) n = dataOffset > headerSize_ ? std::min<std::size_t>(kTableMax, dataOffset - headerSize_) : 0;
  BYTE table[kTableMax] = {};  // a file that ends early leaves zeros
  if (n > 0 && file.Seek(headerSize_)) file.Read(table, n);
  file.Close();
  for (std::size_t at = 0; at + kRecordBytes < n; at += kRecordBytes) {
    const BYTE* record = table + at;
    if (Le32(record) == kTableEnd) break;
    PartitionEntry e;
    e.firstBlock = Le32(record);
    e.lastBlock = Le32(record + 4);
    e.dataBlocks = Le32(record + 8);
    std::memcpy(e.name, record + 12, sizeof e.name);
    entries.push_back(e);
  }
  return true;
}

// Example: in "msm = 8650 flash_device" the key is at 0, "=" at 4, the blank at 5 and the next
// blank at 10. The five characters " 8650" are trimmed to "8650".
std::string CImageFile::GetValue(const std::string& text, const std::string& key) {
  if (key.empty()) return {};
  std::size_t at = text.find(key);
  if (at == std::string::npos) return {};
  std::size_t equals = text.find('=', at + key.size());
  if (equals == std::string::npos) return {};
  std::size_t blank = text.find(' ', equals);
  if (blank == std::string::npos || blank - equals > 8) return {};
  std::size_t end = text.find(' ', blank + 1);
  return Trim(text.substr(blank, end == std::string::npos ? std::string::npos : end - blank));
}

// A page size of 512 gives 0x4200 (16896), and 2048 gives 2112 x 64 = 135168. A 0 from text with
// no digits gives 4096.
std::uint64_t GetBlockBytes(std::uint64_t pageBytes) {
  if (pageBytes == 512) return 0x4200;
  return (pageBytes + 64) * 64;
}

std::uint64_t PageBytesValue(const std::string& text) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Any value past 32 bits returns 2^32, which pushes GetBlockBytes past 32 bits, so
    // PartitionsFit refuses it.
    if (value > 0xFFFFFFFF) return 0xFFFFFFFF + std::uint64_t{1};  // larger than any page
  }
  return value;
}

}  // namespace corvex
