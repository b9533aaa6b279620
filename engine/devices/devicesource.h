// The present serial devices as the system's enumerators see them: tty
// devices found through udev with their USB (or PnP/PCI) parents, each with a
// Windows-style instance id, hardware id and friendly name, and a COM name
// from the port table. A device seen for the first time gets the lowest free
// COM number, linked to its stable /dev/serial/by-path name. Ports of the
// table that link to a pseudo-terminal are present as ports too.
#pragma once

#include <string>
#include <vector>

namespace devices {

// Ports: serial ports of every kind; Modem: USB interfaces that speak AT
// commands (their COM name is where the modem is attached).
enum class DeviceClass { Ports, Modem };

struct PresentDevice {
  std::string portName;      // "COM5"; empty when the port table cannot name it
  std::string instanceId;
  std::string hardwareId;
  std::string description;   // "ORVO Diagnostics"
  std::string friendlyName;  // ports: "ORVO Diagnostics (COM5)"; modems: the description
  std::string devnode;       // "/dev/ttyUSB0"
};

// In enumeration order: udev's devices, then the table's pseudo-terminals by
// COM number.
std::vector<PresentDevice> ListPresentDevices(DeviceClass cls);

}  // namespace devices
