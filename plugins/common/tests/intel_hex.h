// Intel-HEX loaders for the streaming plug-ins' tests. Intel-HEX text of a loader image, as a linker's objcopy -O ihex writes it:
// an extended linear address record (type 04) before the data and wherever
// the upper 16 address bits change, data records (type 00) of up to 16
// bytes, and the end-of-file record (type 01), each with its checksum.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/common/download_events.h"
#include "plugins/common/tests/event_recorder.h"

namespace plugintest {

inline std::string HexRecord(std::uint8_t type, std::uint16_t address, const std::string& data) {
  std::string line;
  char buf[4];
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(data.size()));
  line = ":" + std::string(buf);
  std::snprintf(buf, sizeof buf, "%02X", address >> 8);
  line += buf;
  std::snprintf(buf, sizeof buf, "%02X", address & 0xFF);
  line += buf;
  std::snprintf(buf, sizeof buf, "%02X", type);
  line += buf;
  for (char c : data) {
    auto b = static_cast<std::uint8_t>(c);
    std::snprintf(buf, sizeof buf, "%02X", b);
    line += buf;
    sum += b;
  }
  std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + buf + "\r\n";
}

inline std::string IntelHex(const std::string& image, std::uint32_t address) {
  std::string text;
  std::uint32_t upper = 0xFFFFFFFF;
  for (std::size_t at = 0; at < image.size();) {
    const std::uint32_t here = address + static_cast<std::uint32_t>(at);
    if (here >> 16 != upper) {
      upper = here >> 16;
      text += HexRecord(0x04, 0, {static_cast<char>(upper >> 8), static_cast<char>(upper & 0xFF)});
    }
    // A record stays within its 64 KiB segment.
    std::size_t n = std::min<std::size_t>({16, image.size() - at, 0x10000 - (here & 0xFFFF)});
    text += HexRecord(0x00, static_cast<std::uint16_t>(here & 0xFFFF), image.substr(at, n));
    at += n;
  }
  return text + HexRecord(0x01, 0, "");
}

// The events of an Intel-HEX loader of size bytes: code 1 after each chunk
// of at most 1017 bytes, then the start.
inline std::vector<Event> HexLoaderEvents(DWORD size) {
  std::vector<Event> out;
  for (DWORD done = 0; done < size; done += 1017) out.emplace_back(EV_RAM_WRITE, done, size, std::min<DWORD>(1017, size - done));
  out.emplace_back(EV_RAM_RUN);
  return out;
}

}  // namespace plugintest
