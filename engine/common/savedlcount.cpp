/*
 * Holds the count in one file-local integer. Each of the three calls takes the same mutex for its
 * one read or change.
 */
#include "engine/common/savedlcount.h"

#include <mutex>

namespace {
std::mutex g_lock;
int g_count = 0;
}  // namespace

int GetSaveDownloadCount() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_count;
}

void IncrementSaveDownloadCount() {
  std::lock_guard<std::mutex> lock(g_lock);
  ++g_count;
}

void DecrementSaveDownloadCount() {
  std::lock_guard<std::mutex> lock(g_lock);
  --g_count;
}
