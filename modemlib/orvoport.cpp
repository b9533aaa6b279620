/*
 * Implements COrvoPort on top of the port scan. Each query runs a new scan through Scan(), which
 * turns any exception into an empty result. Callers therefore get "" or an empty list when the
 * scan fails.
 */
#include "modemlib/orvoport.h"

#include "modemlib/portscan.h"

PortInfo::PortInfo(std::string portName, std::string vidPid) : portName(std::move(portName)), vidPid(std::move(vidPid)) {}

COrvoPort::COrvoPort() = default;
COrvoPort::~COrvoPort() = default;

namespace {

// Nothing thrown inside may reach the importing program: a scan that fails
// finds nothing.
std::vector<ScannedPort> Scan() {
  try {
    return ScanPresentPorts();
  } catch (...) {
    return {};
  }
}

}  // namespace

std::string COrvoPort::GetPortName() {
  std::vector<ScannedPort> ports = Scan();
  return ports.empty() ? std::string() : ports.front().name;
}

std::string COrvoPort::GetPortPIDVID() {
  std::vector<ScannedPort> ports = Scan();
  return ports.empty() ? std::string() : ports.front().vidPid;
}

void COrvoPort::GetPorts(std::vector<PortInfo>& ports) {
  try {
    // The list is emptied before the scan, so a failed scan leaves it empty rather than holding
    // the last call's ports.
    ports.clear();
    for (const ScannedPort& p : Scan()) ports.emplace_back(p.name, p.vidPid);
  } catch (...) {
  }
}
