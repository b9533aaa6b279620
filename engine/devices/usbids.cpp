/*
 * Builds the instance and hardware ids of a USB device or interface from its sysfs hex texts,
 * falling back from the serial to the port path, and tells modem interfaces by their class triple.
 */
#include "engine/devices/usbids.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace devices {
namespace {

// Four upper-case hex digits of a sysfs hex text ("7e1a" -> "7E1A").
std::string Hex4(const std::string& text) {
  char buf[8];
  // Parses base 16 and keeps the low 16 bits: "600" gives 0600, "12345" gives 2345, and text that
  // is not hex gives 0000.
  std::snprintf(buf, sizeof buf, "%04lX", std::strtoul(text.c_str(), nullptr, 16) & 0xFFFF);
  return buf;
}

}  // namespace

bool IsUsableSerial(const std::string& serial) {
  if (serial.empty()) return false;
  for (unsigned char c : serial) {
    // Bytes above 0x7E, control bytes and the space fail, as do the comma and the backslash that
    // separates the id's parts.
    if (c <= 0x20 || c >= 0x7F || c == ',' || c == '\\') return false;
  }
  return true;
}

DeviceIds MakeUsbIds(const UsbIdParts& p) {
  std::string base = "USB\\VID_" + Hex4(p.vid) + "&PID_" + Hex4(p.pid);
  std::string mi;
  if (p.interface >= 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "&MI_%02X", p.interface & 0xFF);
    mi = buf;
  }
  DeviceIds ids;
  ids.instanceId = base + mi + "\\" + (IsUsableSerial(p.serial) ? p.serial : p.path);
  ids.hardwareId = base + "&REV_" + Hex4(p.rev) + mi;
  return ids;
}

bool IsModemInterface(int interfaceClass, int interfaceSubClass, int interfaceProtocol) {
  return interfaceClass == 0x02 && interfaceSubClass == 0x02 && interfaceProtocol >= 0x01 &&
         interfaceProtocol <= 0x06;
}

}  // namespace devices
