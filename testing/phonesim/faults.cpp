/*
 * ModeName gives a printable name for each Mode, with "?" for a value outside the enumerators.
 * FaultTable keeps faults in the order they were added, each with its own count of matching
 * requests.
 */
#include "testing/phonesim/faults.h"

namespace phonesim {

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::Diag: return "diag";
    case Mode::BootRom: return "bootrom";
    case Mode::RamLoader: return "ramloader";
    case Mode::Streaming: return "streaming";
  }
  return "?";
}

void FaultTable::Add(const Fault& fault) { entries_.push_back({fault, 0}); }

void FaultTable::Clear() { entries_.clear(); }

// Every entry that matches counts the request, even after an earlier entry has already applied, so
// each fault's window keeps moving. Example: occurrence 2 and times 3 covers the 2nd to 4th
// matches (2 <= n < 5). The first added entry in range wins.
const Fault* FaultTable::Match(Mode mode, int code) {
  const Fault* hit = nullptr;
  for (auto& e : entries_) {
    if (!e.fault.anyMode && e.fault.mode != mode) continue;
    if (e.fault.code >= 0 && e.fault.code != code) continue;
    int n = ++e.seen;
    bool inRange = n >= e.fault.occurrence && (e.fault.times == 0 || n < e.fault.occurrence + e.fault.times);
    if (inRange && !hit) hit = &e.fault;
  }
  return hit;
}

}  // namespace phonesim
