// The simulated fastboot device plugged into the simulated USB bus, which is
// the backend in force for the test's life.
#pragma once

#include <string>

#include "testing/fbdevice/device.h"
#include "testing/fbdevice/usb_adapter.h"
#include "usbapi/simbackend.h"

namespace quarrintest {

struct Bench {
  fbdevice::Device device;
  usbapi::SimBackend bus;
  usbapi::ScopedBackend use{bus};
  std::string name;

  Bench() : name(fbdevice::PlugIn(bus, device)) {}

  std::vector<usbapi::SimTransfer> Writes() const {
    std::vector<usbapi::SimTransfer> out;
    for (const auto& t : bus.Transfers(name))
      if (!t.in) out.push_back(t);
    return out;
  }
  std::vector<usbapi::SimTransfer> Reads() const {
    std::vector<usbapi::SimTransfer> out;
    for (const auto& t : bus.Transfers(name))
      if (t.in) out.push_back(t);
    return out;
  }
};

}  // namespace quarrintest
