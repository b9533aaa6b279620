/*
 * SparseMemory and FlashArray both keep a map of 4096-byte pages that are created only when first
 * written. Erase and Program split their range at page edges through ForEachSpan and record each
 * call in order. A byte with no page reads as 0 in SparseMemory; in FlashArray it reads as the old
 * content, or 0xFF after EraseAll.
 */
#include "testing/phonesim/flash_model.h"

#include <algorithm>

namespace phonesim {
namespace {

// Address a lies in page a / kPage at offset a % kPage.
constexpr std::uint32_t kPage = 4096;

}  // namespace

void SparseMemory::Write(std::uint32_t address, const Bytes& data) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::uint32_t a = address + static_cast<std::uint32_t>(i);
    Page& p = pages_[a / kPage];
    p.data[a % kPage] = data[i];
    p.written[a % kPage] = true;
  }
}

// A missing page and an unwritten byte in a held page both read as 0.
Bytes SparseMemory::Read(std::uint32_t address, std::size_t length) const {
  Bytes out(length, 0);
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t a = address + static_cast<std::uint32_t>(i);
    auto it = pages_.find(a / kPage);
    if (it != pages_.end()) out[i] = it->second.data[a % kPage];
  }
  return out;
}

bool SparseMemory::Touched(std::uint32_t address, std::size_t length) const {
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t a = address + static_cast<std::uint32_t>(i);
    auto it = pages_.find(a / kPage);
    if (it != pages_.end() && it->second.written[a % kPage]) return true;
  }
  return false;
}

std::size_t SparseMemory::WrittenBytes() const {
  std::size_t n = 0;
  // Each byte has one written flag, so rewriting it never counts it twice.
  for (const auto& [index, page] : pages_) n += static_cast<std::size_t>(std::count(page.written.begin(), page.written.end(), true));
  return n;
}

// Clearing allErased_ makes bytes with no page read as the new old content again.
void FlashArray::Reset(std::uint32_t size, std::uint8_t oldContent) {
  size_ = size;
  oldContent_ = oldContent;
  allErased_ = false;
  pages_.clear();
  erases_.clear();
  programs_.clear();
}

// A new page starts as an untouched byte would read, so creating it never changes what Read
// returns.
Bytes& FlashArray::PageAt(std::uint32_t index) {
  auto it = pages_.find(index);
  if (it == pages_.end()) it = pages_.emplace(index, Bytes(kPage, allErased_ ? 0xFF : oldContent_)).first;
  return it->second;
}

// Example: address 0x0FFE, length 5 calls f with page 0 at offset 0xFFE (done 0, span 2), then
// page 1 at offset 0 (done 2, span 3).
template <class F>
void FlashArray::ForEachSpan(std::uint32_t address, std::size_t length, F f) {
  std::size_t done = 0;
  while (done < length) {
    std::uint32_t a = address + static_cast<std::uint32_t>(done);
    std::size_t offset = a % kPage;
    std::size_t span = std::min<std::size_t>(kPage - offset, length - done);
    f(PageAt(a / kPage).data() + offset, done, span);
    done += span;
  }
}

bool FlashArray::Erase(std::uint32_t address, std::uint32_t length) {
  if (!Fits(address, length)) return false;
  ForEachSpan(address, length, [](std::uint8_t* bytes, std::size_t, std::size_t span) { std::fill_n(bytes, span, 0xFF); });
  erases_.emplace_back(address, length);
  return true;
}

bool FlashArray::Program(std::uint32_t address, const Bytes& data) {
  if (!Fits(address, data.size())) return false;
  ForEachSpan(address, data.size(), [&](std::uint8_t* bytes, std::size_t done, std::size_t span) {
    // Only bits can be cleared: old 0x0F AND data 0xF0 gives 0x00, while erased 0xFF AND data
    // gives data.
    for (std::size_t i = 0; i < span; ++i) bytes[i] &= data[done + i];
  });
  programs_.emplace_back(address, static_cast<std::uint32_t>(data.size()));
  return true;
}

Bytes FlashArray::Read(std::uint32_t address, std::size_t length) const {
  Bytes out(length, allErased_ ? 0xFF : oldContent_);
  std::size_t done = 0;
  while (done < length) {
    // The address is 64-bit so that a range past 0xFFFFFFFF does not wrap back to page 0. A span
    // starting at or past size_ keeps the fill value.
    std::uint64_t a = static_cast<std::uint64_t>(address) + done;
    std::size_t offset = a % kPage;
    std::size_t span = std::min<std::size_t>(kPage - offset, length - done);
    auto it = pages_.find(static_cast<std::uint32_t>(a / kPage));
    if (a < size_ && it != pages_.end()) std::copy_n(it->second.begin() + static_cast<long>(offset), span, out.begin() + static_cast<long>(done));
    done += span;
  }
  return out;
}

// Pages are dropped rather than filled, and allErased_ makes all of them read 0xFF. The call is
// logged as one erase of the whole array.
void FlashArray::EraseAll() {
  pages_.clear();
  allErased_ = true;
  erases_.emplace_back(0, size_);
}

}  // namespace phonesim
