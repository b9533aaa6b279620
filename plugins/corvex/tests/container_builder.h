// Saved factory image containers made by the tests: the header text, the
// partition table records and the single-file and split forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvextest {

struct Partition {
  std::uint32_t first, last, dataBlocks;
  std::string name;  // 4 characters
};

inline void PutLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

// "key = value " for each pair, as writers of the container put them.
inline std::string HeaderText(const std::string& msm, const std::string& flash, const std::string& pageBytes) {
  return "msm = " + msm + " flash_device = " + flash + " page_bytes_user = " + pageBytes + " ";
}

// The table's records; ended by the 0xFFFFFFFF record when terminated.
inline std::string TableBytes(const std::vector<Partition>& partitions, bool terminated = true) {
  std::string out;
  for (const Partition& p : partitions) {
    PutLe32(out, p.first);
    PutLe32(out, p.last);
    PutLe32(out, p.dataBlocks);
    std::string name = p.name;
    name.resize(4, '\0');
    out += name;
  }
  if (terminated) out += std::string(16, '\xFF');
  return out;
}

// H, D, the 22 characters, 50 unread bytes, then the header text.
inline std::string Head(const std::string& headerText, std::uint32_t headerSize, std::uint32_t dataOffset) {
  std::string out;
  PutLe32(out, headerSize);
  PutLe32(out, dataOffset);
  out += "Image file with header";
  out += std::string(50, 'x');
  return out + headerText;
}

// The single-file form: header, table and data one after the other.
inline std::string SingleFile(const std::string& headerText, const std::string& table, const std::string& data) {
  const auto h = static_cast<std::uint32_t>(80 + headerText.size());
  const auto d = static_cast<std::uint32_t>(h + table.size());
  return Head(headerText, h, d) + table + data;
}

// The "head" file of the split form.
inline std::string HeadFile(const std::string& headerText) {
  const auto h = static_cast<std::uint32_t>(80 + headerText.size());
  return Head(headerText, h, h);
}

}  // namespace corvextest
