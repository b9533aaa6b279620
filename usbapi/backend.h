// The backends behind the Android USB API: the real one over libusb and a
// simulated one for tests (simbackend.h). The API uses the backend in force.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "usbapi/adbapi.h"

namespace usbapi {

// One opened interface. Failures return an errno value (0 = success).
class OpenInterface {
 public:
  virtual ~OpenInterface() = default;
  virtual int DeviceDescriptor(USB_DEVICE_DESCRIPTOR& out) = 0;
  virtual int InterfaceDescriptor(USB_INTERFACE_DESCRIPTOR& out) = 0;
  virtual int SerialNumber(std::string& out) = 0;
  // Whether the interface has a bulk endpoint in that direction.
  virtual bool HasBulkEndpoint(bool in) = 0;
  // One transfer on the default bulk endpoint of that direction; *done gets
  // the bytes moved. The time-out is the one asked for, not yet scaled.
  virtual int BulkWrite(const void* data, std::size_t length, DWORD timeoutMs, std::size_t* done) = 0;
  virtual int BulkRead(void* buffer, std::size_t length, DWORD timeoutMs, std::size_t* done) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Device names of the present, active interfaces of the Android class, in
  // the order in which they are found.
  virtual std::vector<std::string> Interfaces() = 0;
  // Opens the interface of that name; null with *error set on failure.
  virtual std::unique_ptr<OpenInterface> Open(const std::string& name, int* error) = 0;
};

// The libusb backend, created on first use.
Backend& LibusbBackend();

// The backend in force: the libusb backend unless a test installed another.
Backend& CurrentBackend();
// Installs a backend (null restores libusb). The caller keeps it alive while
// it is installed and while handles opened through it are open.
void SetBackend(Backend* backend);

class ScopedBackend {
 public:
  explicit ScopedBackend(Backend& backend) { SetBackend(&backend); }
  ~ScopedBackend() { SetBackend(nullptr); }
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;
};

// Handles of the API that are open now (of every kind), and the closes so far
// of a handle that was not open; for checks that each handle is released
// exactly once.
std::size_t OpenHandleCount();
std::size_t StaleCloseCount();

}  // namespace usbapi
