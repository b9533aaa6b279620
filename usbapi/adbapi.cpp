/*
 * Implements the C-style Android USB API on top of the backend in force, keeping every open object
 * in one process-wide handle table keyed by increasing integers. An enumeration handle holds a
 * snapshot of interface names and a cursor. An interface handle owns the opened backend device
 * through a shared pointer, and each endpoint handle shares that same device, so either kind can
 * be closed first. Each call looks its handle up with Get, which holds the object for the length
 * of the call, and reports failures through errno.
 */
#include "usbapi/adbapi.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <variant>

#include "usbapi/backend.h"

namespace usbapi {
namespace {

// The names are fixed when the enumeration starts; next is the index of the entry that
// AdbNextInterface returns next.
struct Enumeration {
  std::vector<std::string> names;
  std::size_t next = 0;
};

struct Interface {
  std::shared_ptr<OpenInterface> device;
  std::string name;
};

// in selects which of the two transfer functions may use this handle.
struct Endpoint {
  std::shared_ptr<OpenInterface> device;
  bool in;
};

using Object = std::variant<Enumeration, Interface, Endpoint>;

// Handles are numbers counted up from 1, never reused.
class HandleTable {
 public:
  // Ids start at 1 because last_ is incremented first, so no handle is ever null; last_ only
  // grows.
  ADBAPIHANDLE Add(Object object) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uintptr_t id = ++last_;
    objects_.emplace(id, std::make_shared<Object>(std::move(object)));
    return reinterpret_cast<ADBAPIHANDLE>(id);
  }

  // A handle of another kind counts as not found, so an endpoint handle passed where an interface
  // is expected fails with EBADF.
  template <class T>
  std::shared_ptr<Object> Find(ADBAPIHANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == objects_.end() || !std::holds_alternative<T>(*it->second)) return nullptr;
    return it->second;
  }

  bool Remove(ADBAPIHANDLE handle) {
    // Declared before the lock guard, so it is destroyed after the mutex is released; if this is
    // the last reference to a device, the device's destructor runs unlocked.
    std::shared_ptr<Object> object;  // released outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == objects_.end()) return false;
    object = std::move(it->second);
    objects_.erase(it);
    return true;
  }

  std::size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return objects_.size();
  }

 private:
  std::mutex mutex_;
  std::uintptr_t last_ = 0;
  std::map<std::uintptr_t, std::shared_ptr<Object>> objects_;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

std::atomic<Backend*> g_backend{nullptr};
std::atomic<std::size_t> g_staleCloses{0};

// hold shares ownership of the object, so the returned pointer stays valid even if another thread
// closes the handle during the call.
template <class T>
T* Get(ADBAPIHANDLE handle, std::shared_ptr<Object>& hold) {
  hold = Table().Find<T>(handle);
  if (!hold) {
    errno = EBADF;
    return nullptr;
  }
  return &std::get<T>(*hold);
}

bool Fail(int error) {
  errno = error;
  return false;
}

// Copies text with its terminator into a buffer of *size characters.
bool CopyText(const std::string& text, void* buffer, unsigned long* size) {
  // Example: the text "abc" needs 4; with *size 3, *size becomes 4 and the call fails with ENOBUFS
  // without copying anything.
  if (!size) return Fail(EINVAL);
  unsigned long needed = static_cast<unsigned long>(text.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    return Fail(ENOBUFS);
  }
  std::memcpy(buffer, text.c_str(), needed);
  *size = needed;
  return true;
}

ADBAPIHANDLE OpenEndpoint(ADBAPIHANDLE adb_interface, bool in) {
  std::shared_ptr<Object> hold;
  Interface* iface = Get<Interface>(adb_interface, hold);
  if (!iface) return nullptr;
  if (!iface->device->HasBulkEndpoint(in)) {
    errno = ENOENT;
    return nullptr;
  }
  // The endpoint takes its own reference to the device, which keeps the device open after the
  // interface handle closes.
  return Table().Add(Endpoint{iface->device, in});
}

bool Transfer(ADBAPIHANDLE endpoint, bool in, void* buffer, unsigned long length,
              unsigned long* transferred, DWORD time_out) {
  // Cleared first, so *transferred reads 0 after any early failure and holds the backend's byte
  // count after a backend error.
  if (transferred) *transferred = 0;
  std::shared_ptr<Object> hold;
  Endpoint* ep = Get<Endpoint>(endpoint, hold);
  if (!ep) return false;
  if (ep->in != in) return Fail(EBADF);
  // A null buffer is accepted only for a zero-length transfer.
  if (!buffer && length) return Fail(EINVAL);
  std::size_t done = 0;
  int error = in ? ep->device->BulkRead(buffer, length, time_out, &done)
                 : ep->device->BulkWrite(buffer, length, time_out, &done);
  if (transferred) *transferred = static_cast<unsigned long>(done);
  if (error) return Fail(error);
  return true;
}

}  // namespace

Backend& CurrentBackend() {
  Backend* b = g_backend.load();
  // With no test backend installed, the libusb backend is used.
  return b ? *b : LibusbBackend();
}

void SetBackend(Backend* backend) { g_backend.store(backend); }

std::size_t OpenHandleCount() { return Table().Count(); }

std::size_t StaleCloseCount() { return g_staleCloses.load(); }

}  // namespace usbapi

using namespace usbapi;

ADBAPIHANDLE AdbEnumInterfaces(GUID class_id, bool, bool, bool) {
  // The three flags are ignored; the backend lists only present, active interfaces.
  if (!(class_id == ANDROID_USB_CLASS_ID)) {
    errno = ENOENT;
    return nullptr;
  }
  return Table().Add(Enumeration{CurrentBackend().Interfaces(), 0});
}

bool AdbNextInterface(ADBAPIHANDLE enumeration, AdbInterfaceInfo* info, unsigned long* size) {
  std::shared_ptr<Object> hold;
  Enumeration* e = Get<Enumeration>(enumeration, hold);
  if (!e) return false;
  if (!size) return Fail(EINVAL);
  if (e->next >= e->names.size()) return Fail(ENOENT);
  const std::string& name = e->names[e->next];
  // An entry is the fixed fields up to device_name plus the name and its terminator, so a
  // 5-character name needs that offset plus 6 bytes.
  unsigned long needed = static_cast<unsigned long>(offsetof(AdbInterfaceInfo, device_name) + name.size() + 1);
  if (!info || *size < needed) {
    *size = needed;
    return Fail(ENOBUFS);
  }
  info->class_id = ANDROID_USB_CLASS_ID;
  info->flags = 0;
  char* out = info->device_name;
  std::memcpy(out, name.c_str(), name.size() + 1);
  *size = needed;
  // The cursor moves only on success, so a caller that got ENOBUFS can retry with a larger buffer
  // and get the same entry.
  ++e->next;
  return true;
}

ADBAPIHANDLE AdbCreateInterfaceByName(const char* interface_name) {
  if (!interface_name) {
    errno = EINVAL;
    return nullptr;
  }
  // Preset to ENOENT, so a backend that fails without setting an error code still yields ENOENT.
  int error = ENOENT;
  std::unique_ptr<OpenInterface> device = CurrentBackend().Open(interface_name, &error);
  if (!device) {
    errno = error ? error : ENOENT;
    return nullptr;
  }
  return Table().Add(Interface{std::shared_ptr<OpenInterface>(std::move(device)), interface_name});
}

ADBAPIHANDLE AdbOpenDefaultBulkReadEndpoint(ADBAPIHANDLE adb_interface) { return OpenEndpoint(adb_interface, true); }

ADBAPIHANDLE AdbOpenDefaultBulkWriteEndpoint(ADBAPIHANDLE adb_interface) {
  return OpenEndpoint(adb_interface, false);
}

bool AdbGetInterfaceName(ADBAPIHANDLE adb_interface, void* buffer, unsigned long* size) {
  std::shared_ptr<Object> hold;
  Interface* iface = Get<Interface>(adb_interface, hold);
  if (!iface) return false;
  return CopyText(iface->name, buffer, size);
}

bool AdbGetSerialNumber(ADBAPIHANDLE adb_interface, void* buffer, unsigned long* size) {
  std::shared_ptr<Object> hold;
  Interface* iface = Get<Interface>(adb_interface, hold);
  if (!iface) return false;
  std::string serial;
  if (int error = iface->device->SerialNumber(serial)) return Fail(error);
  return CopyText(serial, buffer, size);
}

bool AdbGetUsbDeviceDescriptor(ADBAPIHANDLE adb_interface, USB_DEVICE_DESCRIPTOR* descriptor) {
  std::shared_ptr<Object> hold;
  Interface* iface = Get<Interface>(adb_interface, hold);
  if (!iface) return false;
  if (!descriptor) return Fail(EINVAL);
  if (int error = iface->device->DeviceDescriptor(*descriptor)) return Fail(error);
  return true;
}

bool AdbGetUsbInterfaceDescriptor(ADBAPIHANDLE adb_interface, USB_INTERFACE_DESCRIPTOR* descriptor) {
  std::shared_ptr<Object> hold;
  Interface* iface = Get<Interface>(adb_interface, hold);
  if (!iface) return false;
  if (!descriptor) return Fail(EINVAL);
  if (int error = iface->device->InterfaceDescriptor(*descriptor)) return Fail(error);
  return true;
}

bool AdbWriteEndpointSync(ADBAPIHANDLE endpoint, const void* buffer, unsigned long length,
                          unsigned long* transferred, DWORD time_out) {
  return Transfer(endpoint, false, const_cast<void*>(buffer), length, transferred, time_out);
}

bool AdbReadEndpointSync(ADBAPIHANDLE endpoint, void* buffer, unsigned long length, unsigned long* transferred,
                         DWORD time_out) {
  return Transfer(endpoint, true, buffer, length, transferred, time_out);
}

bool AdbCloseHandle(ADBAPIHANDLE handle) {
  if (!Table().Remove(handle)) {
    // Every failed close is counted, for tests that check each handle is closed exactly once.
    ++g_staleCloses;
    return Fail(EBADF);
  }
  return true;
}
