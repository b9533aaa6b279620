// The simulated fastboot device on the simulated USB bus: every bulk-out
// transfer is one packet for the device, every bulk-in transfer takes one
// answer; a read while the device keeps silent, and a write while it stalls,
// times out.
#pragma once

#include <string>

#include "testing/fbdevice/device.h"
#include "usbapi/simbackend.h"

namespace fbdevice {

class UsbAdapter : public usbapi::SimFunction {
 public:
  explicit UsbAdapter(Device& device) : device_(device) {}
  Result HostWrite(const BYTE* data, std::size_t length) override;
  Result HostRead(BYTE* buffer, std::size_t capacity, std::size_t* length) override;
  bool Present() override { return device_.Present(); }

 private:
  Device& device_;
};

// Plugs the device into the bus as an interface of the given description;
// returns its device name. The device must outlive the backend.
std::string PlugIn(usbapi::SimBackend& bus, Device& device, const usbapi::SimInterfaceDesc& desc = {});

}  // namespace fbdevice
