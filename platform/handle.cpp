/*
 * Keeps a process-wide table from each HANDLE, which is the object's own address, to a shared
 * pointer that owns the object. Adopting inserts an entry, and lookups copy the shared pointer out
 * under the mutex after checking the kind. Closing removes the entry, so an object is destroyed
 * once the table and every looked-up copy have released it.
 */
#include "platform/handle.h"

#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

std::mutex g_mutex;
std::unordered_map<HANDLE, std::shared_ptr<HandleObject>>& Table() {
  // Allocated once and never freed, so calls made during static destruction still find the table.
  static auto* table = new std::unordered_map<HANDLE, std::shared_ptr<HandleObject>>;
  return *table;
}

}  // namespace

HandleObject::~HandleObject() = default;

HANDLE AdoptHandle(HandleObject* object) {
  std::lock_guard<std::mutex> lock(g_mutex);
  HANDLE h = object;
  Table()[h] = std::shared_ptr<HandleObject>(object);
  return h;
}

std::shared_ptr<HandleObject> FromHandle(HANDLE h, HandleKind kind) {
  if (IsNullHandle(h)) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Table().find(h);
  // A handle of the wrong kind, such as a port passed to an event call, is treated as unknown.
  if (it == Table().end() || it->second->Kind() != kind) return nullptr;
  return it->second;
}

BOOL CloseHandle(HANDLE h) {
  if (IsNullHandle(h)) return FALSE;
  std::shared_ptr<HandleObject> object;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Table().find(h);
    if (it == Table().end()) return FALSE;
    // Moving the object out means that, if this was the last reference, its destructor runs when
    // the function returns, after the lock is released.
    object = std::move(it->second);
    Table().erase(it);
  }
  return TRUE;  // the object goes when its last user lets go of it
}

}  // namespace plat
