// A simulated backend for tests: interfaces that a test plugs in, each with
// its descriptors and a function that plays the device's side of the two
// bulk endpoints. Every transfer and every open and close is recorded.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "usbapi/backend.h"

namespace usbapi {

// The device's side of an interface's bulk endpoints.
class SimFunction {
 public:
  enum class Result { Ok, Timeout, Gone };
  virtual ~SimFunction() = default;
  // The host wrote these bytes in one transfer; the function takes them all.
  virtual Result HostWrite(const BYTE* data, std::size_t length) = 0;
  // The host reads at most capacity bytes; *length gets what was sent.
  virtual Result HostRead(BYTE* buffer, std::size_t capacity, std::size_t* length) = 0;
  // False once the device has left the bus; it is then no longer listed.
  virtual bool Present() = 0;
};

struct SimInterfaceDesc {
  WORD vendorId = 0x18d1;
  WORD productId = 0xd00d;
  BYTE deviceClass = 0;
  BYTE deviceSubClass = 0;
  BYTE deviceProtocol = 0;
  BYTE interfaceClass = 0xFF;
  BYTE interfaceSubClass = 0x42;
  BYTE interfaceProtocol = 0x03;
  BYTE endpoints = 2;           // bulk in, bulk out, then further ones
  std::string serial = "SIM0001";  // empty: the device has no serial number
  bool descriptorsFail = false;    // reading either descriptor fails
};

struct SimTransfer {
  bool in;
  std::size_t length;  // asked for
  DWORD timeoutMs;     // asked for
  std::size_t done;
  SimFunction::Result result;
};

class SimBackend : public Backend {
 public:
  // Plugs in an interface; its device name is returned ("sim:N").
  std::string Plug(const SimInterfaceDesc& desc, std::shared_ptr<SimFunction> function);
  // Removes an interface from the bus: open interfaces fail with ENODEV.
  void Unplug(const std::string& name);

  std::vector<std::string> Interfaces() override;
  std::unique_ptr<OpenInterface> Open(const std::string& name, int* error) override;

  int Opens(const std::string& name) const;
  int Closes(const std::string& name) const;
  std::vector<SimTransfer> Transfers(const std::string& name) const;

  struct Slot;

 private:
  std::shared_ptr<Slot> Find(const std::string& name) const;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace usbapi
