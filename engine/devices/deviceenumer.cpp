/*
 * Each derived Enumerate clears the list, then passes every present device of its class through
 * Add. Add drops any record that lacks a name, hardware id or instance id.
 */
#include "engine/devices/deviceenumer.h"

#include "engine/devices/devicesource.h"

namespace {

// Device properties are read into 256-byte buffers; one that does not fit
// is left empty.
constexpr size_t kIdBuffer = 256;

// An id of 256 bytes or more becomes empty, so Add then drops the whole record.
std::string Fit(const std::string& id) { return id.size() < kIdBuffer ? id : std::string(); }

}  // namespace

void CDeviceEnumer::Add(const DeviceInfo& info) {
  if (info.name.empty() || info.hardwareId.empty() || info.instanceId.empty()) return;
  devices_.push_back(info);
}

void CPortEnumer::Enumerate() {
  Clear();
  for (const auto& d : devices::ListPresentDevices(devices::DeviceClass::Ports)) {
    Add({d.portName, Fit(d.hardwareId), Fit(d.instanceId), std::string()});
  }
}

void CModemEnumer::Enumerate() {
  Clear();
  for (const auto& d : devices::ListPresentDevices(devices::DeviceClass::Modem)) {
    Add({d.friendlyName, Fit(d.hardwareId), Fit(d.instanceId), d.portName});
  }
}
