// The DEVICEINFO filter of config.ini and the rules that turn the present
// ports into download ports.
#pragma once

#include <string>
#include <vector>

#include "engine/common/inifile.h"
#include "engine/devices/deviceenumer.h"

struct DeviceFilter {
  std::vector<std::string> notSupported;  // IsNotSupportPortHWID1..n
  std::vector<std::string> usbIds;        // IsUSBHWID1..n
  std::vector<std::string> usbTypes;      // IsUSBType1..n, index-aligned with usbIds
  std::vector<std::string> modems;        // IsSupportModemHWID1..n (kept, not used)
};

// Each list has as many entries as its size key says; a missing entry is
// an empty text.
DeviceFilter ReadDeviceFilter(const CIniFile& ini);

// Index of the first entry that occurs in the instance id (both lower-cased,
// "&rev_0000" removed from the id); -1 when none does. An empty id matches
// nothing; an empty entry matches every other id.
int MatchInstanceId(const std::string& instanceId, const std::vector<std::string>& entries);

// True when the first friendly name that holds "(" + port + ")" also holds
// "ORVO" or "orvo".
bool IsMakerPort(const std::string& portName, const std::vector<std::string>& friendlyNames);

struct DownloadPort {
  std::string name;  // "COM5"
  std::string type;  // "UART" or the USB type of the filter
};

// PORTTYPE: 1 only types holding "UART", 2 only types holding "USB", 3 only
// maker ports, anything else every port.
std::vector<DownloadPort> SelectDownloadPorts(const std::vector<DeviceInfo>& ports,
                                              const std::vector<std::string>& friendlyNames,
                                              const DeviceFilter& filter, int portType);
