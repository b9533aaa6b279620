// Enumerators of the present devices of one device class.
#pragma once

#include <string>
#include <vector>

struct DeviceInfo {
  std::string name;        // ports: the port name (COM5); modems: the friendly name
  std::string hardwareId;  // first hardware id
  std::string instanceId;  // device instance id
  std::string attachedTo;  // modems: the port the modem is attached to
};

class CDeviceEnumer {
 public:
  virtual ~CDeviceEnumer() = default;
  virtual void Enumerate() = 0;

  // Adds the record only when its name, hardware id and instance id are all
  // non-empty.
  void Add(const DeviceInfo& info);
  int GetCount() const { return static_cast<int>(devices_.size()); }
  const DeviceInfo& GetAt(int index) const { return devices_[static_cast<size_t>(index)]; }
  void Clear() { devices_.clear(); }

 private:
  std::vector<DeviceInfo> devices_;
};

// The present devices of the Ports class.
class CPortEnumer : public CDeviceEnumer {
 public:
  void Enumerate() override;
};

// The present devices of the Modem class.
class CModemEnumer : public CDeviceEnumer {
 public:
  void Enumerate() override;
};
