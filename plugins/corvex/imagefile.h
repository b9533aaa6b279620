// The saved factory image container: a raw copy of a NAND phone's flash,
// block by block with the spare bytes of every page, with the facts needed
// to write it back.
//
// Single-file form ("FactoryImage2*.mbn"), numbers u32 little-endian:
//   0   header size H: where the partition table begins
//   4   data offset D: where the image data begins
//   8   the 22 characters "Image file with header"
//   30  50 bytes not read
//   80  header text up to H (the first 1023 bytes are read)
//   H   partition table up to D (the first 1024 bytes are read)
//   D   image data to the end
// Split form: "factoryImage.mbn" (the image data from offset 0),
// "partitionTable.mbn" (the table) and "head.mbn" (H, D, the characters and
// the header text). A file without the characters counts as H = 0 and D = 0,
// so a bare table file is read from offset 0.
//
// Header text: blank-separated pairs "key = value"; zero bytes count as
// blanks. Partition table: 16-byte records (first block, last block, blocks
// with data, 4-character name) ended by a record whose first word is
// 0xFFFFFFFF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace corvex {

// The three header values as texts.
struct HeaderInfo {
  std::string msm;          // the MSM type the image was read from
  std::string flashDevice;  // the flash device, as the phone's loader names it
  std::string pageBytes;    // the page's data bytes in decimal
};

struct PartitionEntry {
  DWORD firstBlock = 0;
  DWORD lastBlock = 0;   // inclusive
  DWORD dataBlocks = 0;  // blocks that hold data, counted from the first
  char name[4] = {};     // no terminator
  bool operator==(const PartitionEntry&) const = default;
};

// The reader of one container file. Every read opens the file, reads and
// closes it again; the header size and data offset are read once and kept.
class CImageFile {
 public:
  explicit CImageFile(std::string path);

  // True when the file opens and carries the 22 characters at offset 8.
  bool IsHeaderImage() const;
  // Reads H once when the file carries the characters; otherwise H = 0.
  // False only when a header image cannot be read.
  bool GetHeaderSize();
  DWORD HeaderSize() const { return headerSize_; }
  // Reads D once when the file carries the characters; otherwise D = 0.
  bool GetDataOffset(DWORD& dataOffset);
  // The header text's three values; empty values when the file has no
  // header text. The result is that of GetHeaderSize.
  bool ReadHeaderInfo(HeaderInfo& info);
  // Clears the list and reads the table; false when the file cannot be read.
  bool ReadPartitionTable(std::vector<PartitionEntry>& entries);

  // The value of key in text: after the key's first occurrence, the first
  // "="; the first blank after it must come within 8 characters; the value
  // runs from that blank to the next one (or the end), blanks trimmed.
  // Empty when the key is missing or breaks the rule.
  static std::string GetValue(const std::string& text, const std::string& key);

 private:
  // Reads up to count bytes at offset; the number read.
  std::size_t ReadAt(std::uint64_t offset, BYTE* destination, std::size_t count) const;

  std::string path_;
  bool headerSizeRead_ = false;
  bool dataOffsetRead_ = false;
  DWORD headerSize_ = 0;
  DWORD dataOffset_ = 0;
};

// The block size B of a page size: 32 pages of 512 + 16 bytes for 512,
// otherwise 64 pages of (page size + 64) bytes; computed without wrapping.
std::uint64_t GetBlockBytes(std::uint64_t pageBytes);
// The decimal value of a page size text: its leading digits; 0 when it has
// none.
std::uint64_t PageBytesValue(const std::string& text);

}  // namespace corvex
