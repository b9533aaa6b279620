// An image the streaming loader received: opened by type (with the header
// bytes the open carried) or by partition range, then written chunk by chunk
// at offsets within the image.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "testing/phonesim/sim_hdlc.h"

namespace phonesim {

struct StreamedImage {
  bool byPartition = false;
  int type = -1;              // an open by type
  std::uint32_t first = 0;    // an open by partition range
  std::uint32_t last = 0;
  Bytes header;               // header bytes of the open
  bool closed = false;

  // Stores a chunk. A chunk that covers bytes an earlier chunk wrote counts
  // as an overlap, unless it repeats that chunk exactly (a retried write).
  void Write(std::uint32_t offset, const Bytes& data);
  // The image from offset 0 to its last written byte; gaps read as 0xFF.
  Bytes Assembled() const;
  // The ranges [begin, end) below the last written byte that no chunk covers.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Gaps() const;
  std::uint64_t Size() const;  // offset of the last written byte + 1

  int overlaps = 0;
  int repeats = 0;
  int chunkCount = 0;
  std::map<std::uint32_t, Bytes> chunks;  // by offset; a later chunk at the same offset replaces one
};

}  // namespace phonesim
