// Windows-style identities for serial devices found through udev, so that the
// DEVICEINFO patterns of config.ini work as they are written:
//   instance id  USB\VID_7E1A&PID_FFF1&MI_01\<serial, or the device's port path>
//   hardware id  USB\VID_7E1A&PID_FFF1&REV_0000&MI_01
// MI_nn appears only for an interface of a device with several interfaces.
#pragma once

#include <string>

namespace devices {

struct UsbIdParts {
  std::string vid;      // sysfs idVendor, hex
  std::string pid;      // sysfs idProduct, hex
  std::string rev;      // sysfs bcdDevice, hex
  int interface = -1;   // bInterfaceNumber of a composite device's interface; -1 otherwise
  std::string serial;   // the device's serial number text, may be empty
  std::string path;     // the device's port path, e.g. "1-2.4"
};

struct DeviceIds {
  std::string instanceId;
  std::string hardwareId;
};

DeviceIds MakeUsbIds(const UsbIdParts& parts);

// True when a serial number can stand in an instance id: printable ASCII
// without blanks, commas or backslashes.
bool IsUsableSerial(const std::string& serial);

// A USB interface that speaks AT commands (communications class, abstract
// control model, an AT protocol) is a modem; others are ports.
bool IsModemInterface(int interfaceClass, int interfaceSubClass, int interfaceProtocol);

}  // namespace devices
