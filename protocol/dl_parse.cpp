/*
 * Turns raw reply bytes into the flash information, file version and hello records. Every field is
 * read through ReplyReader, so an offset past the reply reads as zero rather than out of bounds.
 * Lengths taken from the reply are checked against the record's arrays before anything is copied.
 * The reply's overall length then decides between forms or failure.
 */
#include "protocol/dl_parse.h"

#include <algorithm>
#include <cstring>

namespace ferrel {
namespace {

// Copies count bytes from at; bytes past the reply's end are zero.
void CopyOut(const ReplyReader& reply, std::uint64_t at, std::size_t count, BYTE* out) {
  // Goes through ReplyReader::Byte, so a count that runs past the reply pads with zeros instead of
  // reading beyond it.
  for (std::size_t i = 0; i < count; ++i) out[i] = reply.Byte(at + i);
}

}  // namespace

DL_RET_E_TYPE ParseFlashInfo(const ReplyReader& reply, FLASH_INFO_TYPE& info) {
  std::memset(&info, 0, sizeof info);
  const std::uint64_t n = reply.Length();
  const std::uint64_t nameLength = reply.Byte(1);
  // The name length byte may be up to 255, but only 128 bytes fit the record; a longer name gives
  // 6 before anything is copied.
  if (nameLength > sizeof info.name) return DL_RET_BAD_ARG;
  const std::uint64_t count = reply.U16LE(nameLength + 3);
  // Full form: for example, a name of 10 bytes with 2 entries needs at least 48 bytes. The four
  // words are then read from byte 31.
  if (n >= nameLength + 8 * count + 22) {
    // Checked only once the reply is long enough, because entries holds 32 rows of 8 bytes.
    if (count > 32) return DL_RET_BAD_ARG;
    CopyOut(reply, 2, nameLength, info.name);
    info.kind = reply.Byte(nameLength + 2);
    info.entryCount = static_cast<WORD>(count);
    CopyOut(reply, nameLength + 5, 8 * count, &info.entries[0][0]);
    const std::uint64_t words = nameLength + 5 + 8 * count;
    for (int i = 0; i < 4; ++i) info.words[i] = reply.U32LE(words + 4 * static_cast<std::uint64_t>(i));
    return DL_RET_SUCCESS;
  }
  // Short form: code, name length, name, a 4-byte block size and the CRC. A 10-byte name needs 18
  // bytes, and the size is read from bytes 12 to 15.
  if (n >= nameLength + 8) {
    info.words[2] = reply.U32LE(nameLength + 2);
    return DL_RET_SUCCESS;
  }
  return DL_RET_BAD_REPLY;
}

namespace {

bool ParseFileVersionInto(const ReplyReader& reply, file_versioninfo_s_type& info) {
  if (reply.Length() < 2) return false;
  const std::uint64_t end = reply.U32BE(1);  // where the trailing values begin
  // Three 16-bit values and the 2-byte CRC must follow end. An end of 30 therefore needs a reply
  // of at least 38 bytes.
  if (end < 4 || end + 6 > reply.Length() - 2) return false;
  const DWORD size = reply.U32LE(5);
  // The size word must agree with end; any mismatch rejects the whole reply.
  if (size != end - 4) return false;
  info.size = size;
  for (int i = 0; i < 3; ++i) info.value[i] = reply.U32LE(9 + 4 * static_cast<std::uint64_t>(i));
  std::uint64_t at = 21;
  // The tagged strings from byte 21 are type, length and data. Type 0 ends the list, and each step
  // checks that it stays below end.
  while (at < end) {
    if (at + 2 > end) return false;
    const WORD type = reply.U16LE(at);
    if (type == 0) break;
    if (at + 4 > end) return false;
    const WORD length = reply.U16LE(at + 2);
    if (at + 4 + length > end) return false;
    // Types outside 1 to 6, and empty strings, are skipped but still stepped over.
    if (length > 0 && type >= 1 && type <= 6) info.SetString(type, reply.At(static_cast<std::size_t>(at + 4)), length);
    at += 4 + length;
  }
  for (int i = 0; i < 3; ++i) info.trailer[i] = reply.U16LE(end + 2 * static_cast<std::uint64_t>(i));
  return true;
}

}  // namespace

bool ParseFileVersion(const ReplyReader& reply, file_versioninfo_s_type& info) {
  info.Clear();
  if (ParseFileVersionInto(reply, info)) return true;
  // Cleared again so that fields parsed before the failing check do not survive.
  info.Clear();
  return false;
}

DL_RET_E_TYPE ParseHello(const ReplyReader& reply, PARAMS_S_ML_TYPE& params) {
  const std::uint64_t n = reply.Length();
  CopyOut(reply, 0, sizeof params.head, params.head);
  // Byte-reverses bytes 39 to 42 in place after the copy.
  std::reverse(params.head + 39, params.head + 43);  // the flash base address
  // A single byte, so at most 255, which always fits flashId.
  const std::uint64_t idLength = params.head[43];
  CopyOut(reply, 44, idLength, params.flashId);
  params.windowSize = reply.U16BE(44 + idLength);
  const std::uint64_t count = reply.U16LE(46 + idLength);
  // sectorSizes holds 1024 entries.
  if (count > 1024) return DL_RET_BAD_REPLY;
  params.sectorCount = static_cast<WORD>(count);
  const std::uint64_t sizes = 48 + idLength;
  if (n < sizes + 4 * count) return DL_RET_BAD_REPLY;
  for (std::uint64_t i = 0; i < count; ++i) params.sectorSizes[i] = reply.U32LE(sizes + 4 * i);
  // For example, with a flash id of 8 bytes and 2 sectors, the sizes occupy bytes 56 to 63. A
  // 66-byte reply leaves 2 bytes for tail.
  const std::uint64_t rest = std::min<std::uint64_t>(n - (sizes + 4 * count), sizeof params.tail);
  CopyOut(reply, sizes + 4 * count, static_cast<std::size_t>(rest), params.tail);
  return DL_RET_SUCCESS;
}

}  // namespace ferrel
