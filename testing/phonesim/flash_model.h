// Memory and flash of the simulated phone, held sparsely in 4 KiB pages so
// that a 16 MiB flash costs only what is touched.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "testing/phonesim/sim_hdlc.h"

namespace phonesim {

// RAM as the boot ROM's writes leave it: bytes never written read as 0.
class SparseMemory {
 public:
  void Write(std::uint32_t address, const Bytes& data);
  Bytes Read(std::uint32_t address, std::size_t length) const;
  // True when any byte in [address, address + length) was written.
  bool Touched(std::uint32_t address, std::size_t length) const;
  bool Empty() const { return pages_.empty(); }
  // Bytes written, counted once each.
  std::size_t WrittenBytes() const;
  void Clear() { pages_.clear(); }

 private:
  struct Page {
    Bytes data = Bytes(4096, 0);
    std::vector<bool> written = std::vector<bool>(4096, false);
  };
  std::map<std::uint32_t, Page> pages_;
};

// A flash array of a given size: erasing sets bytes to 0xFF, programming
// can only clear bits (new = old AND data), so data written over flash
// that was not erased comes out corrupted. Bytes never erased hold
// `oldContent`, what an earlier firmware left there.
class FlashArray {
 public:
  explicit FlashArray(std::uint32_t size = 0x1000000, std::uint8_t oldContent = 0x00)
      : size_(size), oldContent_(oldContent) {}

  std::uint32_t Size() const { return size_; }
  // Changes the size and the old content; forgets everything written.
  void Reset(std::uint32_t size, std::uint8_t oldContent);
  // False, with nothing changed, when the range does not lie in the array.
  bool Fits(std::uint64_t address, std::uint64_t length) const { return address + length <= size_; }
  bool Erase(std::uint32_t address, std::uint32_t length);
  bool Program(std::uint32_t address, const Bytes& data);
  Bytes Read(std::uint32_t address, std::size_t length) const;
  // Erases everything.
  void EraseAll();

  // Every erase and program, in order: (address, length).
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Erases() const { return erases_; }
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Programs() const { return programs_; }

 private:
  Bytes& PageAt(std::uint32_t index);
  // Calls f(page bytes, offset into the range, span) for each page the range touches.
  template <class F>
  void ForEachSpan(std::uint32_t address, std::size_t length, F f);

  std::uint32_t size_;
  std::uint8_t oldContent_;
  bool allErased_ = false;  // pages not held read as 0xFF instead of the old content
  std::map<std::uint32_t, Bytes> pages_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> erases_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> programs_;
};

}  // namespace phonesim
