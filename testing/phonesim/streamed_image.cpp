/*
 * Keeps the chunks of one streamed image by offset and works out from them its size, its contents
 * and the ranges nothing covered. Its counters let tests tell retried writes from overlapping
 * ones.
 */
#include "testing/phonesim/streamed_image.h"

#include <algorithm>

namespace phonesim {

void StreamedImage::Write(std::uint32_t offset, const Bytes& data) {
  // Every write is counted, repeated ones included.
  ++chunkCount;
  auto same = chunks.find(offset);
  if (same != chunks.end() && same->second == data) {
    ++repeats;
    return;
  }
  const std::uint64_t end = static_cast<std::uint64_t>(offset) + data.size();
  for (const auto& [at, bytes] : chunks) {
    // Example: after 512 bytes at 0, 512 bytes at 256 overlap, since 0 < 768 and 256 < 512. The
    // 64-bit end keeps an offset near 2^32 from wrapping.
    if (at < end && offset < at + bytes.size()) {
      ++overlaps;
      break;
    }
  }
  chunks[offset] = data;
}

std::uint64_t StreamedImage::Size() const {
  std::uint64_t size = 0;
  for (const auto& [at, bytes] : chunks) size = std::max<std::uint64_t>(size, at + bytes.size());
  return size;
}

Bytes StreamedImage::Assembled() const {
  Bytes out(static_cast<std::size_t>(Size()), 0xFF);
  for (const auto& [at, bytes] : chunks) std::copy(bytes.begin(), bytes.end(), out.begin() + at);
  return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> StreamedImage::Gaps() const {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> gaps;
  std::uint64_t covered = 0;  // everything below is written
  // The map yields chunks in offset order, and covered holds the highest end so far. With 100
  // bytes at 0 and 50 at 200, the one gap is [100, 200); nothing past the last chunk counts as a
  // gap.
  for (const auto& [at, bytes] : chunks) {
    if (at > covered) gaps.emplace_back(static_cast<std::uint32_t>(covered), at);
    covered = std::max<std::uint64_t>(covered, at + bytes.size());
  }
  return gaps;
}

}  // namespace phonesim
