/*
 * Reads and checks image files through plain binary streams: the trailer's image id, the word sum
 * against the file's last word, and a search for the marker text. Three string tests on product
 * names and software versions sit beside them. Each file function opens its own stream through
 * Open, so an empty path counts as a file that does not open. FileLength returns the stream to its
 * start, and the reads in CheckAppWordSum rely on that.
 */
#include "engine/worker/imagechecks.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/worker/textutil.h"

// Not terminated: sizeof gives 16, and ContainsMarker takes that as the marker's length.
const char kImageMarker[16] = {'7', 'Q', 'W', '2', '4', '1', '3', 'R', 'T', 'P', '5', ',', 'J', 'M', '3', 'K'};

namespace {

// A word is never formed across a piece boundary, so AppWordSum and CheckAppWordSum must both use
// this size for their sums to agree.
constexpr std::size_t kSumPiece = 16384;

DWORD Le32(const unsigned char* p) {
  // Byte 0 is the lowest, so the bytes 01 02 03 04 give 0x04030201.
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

// Adds the whole little-endian words of a piece.
DWORD SumWords(const unsigned char* piece, std::size_t length, DWORD sum) {
  // The test i + 4 <= length drops a tail of 1 to 3 bytes; with length 10, only the words at 0 and
  // 4 are added.
  for (std::size_t i = 0; i + 4 <= length; i += 4) sum += Le32(piece + i);
  return sum;
}

bool Open(std::ifstream& file, const std::string& path) {
  if (path.empty()) return false;
  file.open(path, std::ios::binary);
  return file.is_open();
}

std::uint64_t FileLength(std::ifstream& file) {
  file.seekg(0, std::ios::end);
  auto end = file.tellg();
  file.seekg(0, std::ios::beg);
  // tellg gives -1 on failure, which is taken as an empty file.
  return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

bool ReadAt(std::ifstream& file, std::uint64_t offset, unsigned char* into, std::size_t length) {
  // Clears the eof and fail bits left by an earlier short read; while they are set, the seek and
  // the read do nothing.
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(length));
  // Succeeds only when every requested byte arrived.
  return file.gcount() == static_cast<std::streamsize>(length);
}

}  // namespace

ImageRead ReadImageTrailerId(const std::string& path, DWORD& id) {
  // id stays 0 on every return other than Ok.
  id = 0;
  std::ifstream file;
  if (!Open(file, path)) return ImageRead::CannotOpen;
  const std::uint64_t length = FileLength(file);
  unsigned char trailer[12];
  // length is tested first, so the unsigned length - 12 cannot wrap.
  if (length < sizeof trailer || !ReadAt(file, length - sizeof trailer, trailer, sizeof trailer)) {
    return ImageRead::Broken;
  }
  // With A = 0x100 and B = 0x2100 the header lies at 0x2000; if B < A the result wraps to a large
  // offset, which the size test below rejects.
  const DWORD header = Le32(trailer + 4) - Le32(trailer);  // B - A, modulo 2^32
  unsigned char fields[8];
  // Widened to 64 bits so that header + 8 cannot wrap; all 8 bytes must end within the file.
  if (static_cast<std::uint64_t>(header) + sizeof fields > length || !ReadAt(file, header, fields, sizeof fields)) {
    return ImageRead::Broken;
  }
  // The id follows the two u16 values, at bytes 4 to 7.
  id = Le32(fields + 4);
  return ImageRead::Ok;
}

DWORD AppWordSum(const std::string& bytes) {
  DWORD sum = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Uses the same pieces as the check: 16386 bytes give one full piece and then a 2-byte piece
  // that adds nothing.
  for (std::size_t at = 0; at < bytes.size(); at += kSumPiece) {
    sum = SumWords(data + at, std::min(kSumPiece, bytes.size() - at), sum);
  }
  // The sum and the addend wrap modulo 2^32.
  return sum + kAppChecksumAddend;
}

ImageRead CheckAppWordSum(const std::string& path) {
  std::ifstream file;
  if (!Open(file, path)) return ImageRead::CannotOpen;
  const std::uint64_t length = FileLength(file);
  // An empty file is reported like a file that does not open.
  if (length == 0) return ImageRead::CannotOpen;
  // A file without room for its checksum word cannot carry one.
  if (length < 4) return ImageRead::Broken;
  std::vector<unsigned char> piece(kSumPiece);
  DWORD sum = 0;
  // Reads on from where FileLength left the stream, at offset 0, and keeps the last 4 bytes out of
  // the sum.
  for (std::uint64_t left = length - 4; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kSumPiece));
    std::fill(piece.begin(), piece.end(), 0);
    file.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(n));
    // A short read means the file changed or failed while being read.
    if (file.gcount() != static_cast<std::streamsize>(n)) return ImageRead::Broken;
    sum = SumWords(piece.data(), n, sum);
    left -= n;
  }
  unsigned char stored[4];
  // ReadAt clears the state of the loop's reads before it seeks to the stored word.
  if (!ReadAt(file, length - 4, stored, sizeof stored)) return ImageRead::Broken;
  return sum + kAppChecksumAddend == Le32(stored) ? ImageRead::Ok : ImageRead::Broken;
}

int ContainsMarker(const std::string& path) {
  std::ifstream file;
  // An empty path also gives 2, through Open.
  if (!Open(file, path)) return 2;
  const std::string_view marker(kImageMarker, sizeof kImageMarker);
  // Each block is searched behind the last bytes of the one before, one short
  // of a whole marker, so a marker across a block end is seen.
  constexpr std::size_t kKept = sizeof kImageMarker - 1;
  // Not zero-filled: only the bytes read into it are searched.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kKept + kMarkerReadBlock);
  // The number of carried-over bytes at the front of the buffer: 0 before the first read and 15
  // after it.
  std::size_t kept = 0;
  for (;;) {
    file.read(buffer.get() + kept, static_cast<std::streamsize>(kMarkerReadBlock));
    const std::size_t read = static_cast<std::size_t>(file.gcount());
    const std::string_view held(buffer.get(), kept + read);
    // held spans the kept tail and the new bytes, so a marker split 10 and 6 across a block end
    // lies whole inside it.
    if (held.find(marker) != std::string_view::npos) return 1;
    // A short read means the end of the file; a file whose length is an exact multiple of the
    // block ends with an empty read, which searches only the 15 kept bytes.
    if (read < kMarkerReadBlock) return 0;
    kept = kKept;
    // Moves the last 15 bytes of held to the front, and the next read lands right after them.
    std::memmove(buffer.get(), held.data() + held.size() - kept, kept);
  }
}

bool IsModelMatchWanted(const std::string& productName, bool checkMatch) {
  // These models always want the match, whatever checkMatch says.
  static const char* const kModels[] = {"K310", "K320", "R320", "T7000", "T7010", "T7100"};
  for (const char* model : kModels) {
    if (productName == model) return true;
  }
  // Otherwise the match is wanted only when the check is on; an empty product name never wants it.
  return checkMatch && !productName.empty();
}

bool IsVersionRefused(const std::string& msmType, const std::string& swVersion) {
  if (msmType != "MSM6085") return false;
  if (swVersion.compare(0, 2, "KT") != 0 && swVersion.compare(0, 2, "kt") != 0) return false;
  // For example, "KT4BE270" has "270" at index 5 and is refused, while "KT4B270" has it at index 4
  // and passes.
  return swVersion.find("270") == 5 || swVersion.find("680") == 5;
}

bool IsGatedVersion(const std::string& swVersion) {
  static const char* const kGated[] = {"KT4BE690", "KT4BE722", "KN4BE722", "KT4BE724", "KN4BE724"};
  for (const char* version : kGated) {
    if (EqualNoCase(swVersion, version)) return true;
  }
  return false;
}
