// The port scan behind COrvoPort: the present COM ports whose USB vendor and
// product ids are those of the phones this library serves.
#pragma once

#include <string>
#include <vector>

class CDeviceEnumer;

struct ScannedPort {
  std::string name;    // "COM5"
  std::string type;    // always "USB"
  std::string vidPid;  // "vid_7e1a&pid_ffe3"
};

// The vid&pid key of a hardware id: the eight characters from its first
// "vid" and from its first "pid", lower-cased and joined by "&"; "" when
// either is missing or fewer than eight characters stand from it.
std::string VidPidKey(const std::string& hardwareId);

// The enumerated ports whose key is one of the phones', in enumeration
// order, one per port name.
std::vector<ScannedPort> ScanPorts(const CDeviceEnumer& ports);
// The same over a fresh enumeration of the present ports.
std::vector<ScannedPort> ScanPresentPorts();
