// COrvoPort: finds the phone's diagnostic port among the present COM ports by
// the USB vendor and product ids of the phones this library serves. Every
// call scans afresh.
#pragma once

#include <string>
#include <vector>

struct PortInfo {
  PortInfo(std::string portName, std::string vidPid);

  std::string portName;  // "COM" and the port number
  std::string vidPid;    // such as "vid_7e1a&pid_ffe3"
};

class COrvoPort {
 public:
  COrvoPort();
  ~COrvoPort();

  // The first port found; "" when none.
  std::string GetPortName();
  // The vid&pid key of the first port found; "" when none.
  std::string GetPortPIDVID();
  // Empties the list, then adds every port found, in enumeration order.
  void GetPorts(std::vector<PortInfo>& ports);
};
