#include "testing/phonesim/download_state.h"

namespace phonesim {

DownloadState::DownloadState() {
  // A NOR phone of 4 MiB: boot area 0-0x10000, checksum area to 0x20000,
  // the main image from there, the loader run at 0x1000000.
  bbinfo[2] = 0x400000;
  bbinfo[3] = 0x100000;
  bbinfo[4] = 0x1000000;
  bbinfo[5] = 0;
  bbinfo[6] = 0x10000;
  bbinfo[11] = 0x10000;
  bbinfo[12] = 8;
  bbinfo[13] = 0x20000;
}

std::uint32_t DownloadState::ReceivedWord(int i) const {
  std::size_t at = static_cast<std::size_t>(i) * 4;
  if (i < 0 || at + 4 > bbinfoReceived.size()) return 0;
  return static_cast<std::uint32_t>(bbinfoReceived[at]) << 24 | static_cast<std::uint32_t>(bbinfoReceived[at + 1]) << 16 |
         static_cast<std::uint32_t>(bbinfoReceived[at + 2]) << 8 | bbinfoReceived[at + 3];
}

const StreamedImage* DownloadState::ImageOfType(int type) const {
  for (auto it = images.rbegin(); it != images.rend(); ++it) {
    if (!it->byPartition && it->type == type) return &*it;
  }
  return nullptr;
}

const StreamedImage* DownloadState::ImageOfPartition(std::uint32_t first, std::uint32_t last) const {
  for (auto it = images.rbegin(); it != images.rend(); ++it) {
    if (it->byPartition && it->first == first && it->last == last) return &*it;
  }
  return nullptr;
}

void DownloadState::OnRestart() {
  ram.Clear();
  started = false;
  openArea = NandArea::None;
  helloDone = false;
  openImage = -1;  // an image left open stays unclosed
}

}  // namespace phonesim
