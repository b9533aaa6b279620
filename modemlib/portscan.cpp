/*
 * Picks the phone ports out of an enumeration of COM ports. Each hardware id is reduced to a
 * lower-case vid&pid key, and that key is compared, ignoring case, against a fixed table. Matching
 * ports are kept once per name, in enumeration order. ScanPresentPorts runs a new enumeration and
 * passes it through the same filter.
 */
#include "modemlib/portscan.h"

#include <algorithm>
#include <cctype>

#include "engine/devices/deviceenumer.h"
#include "engine/worker/textutil.h"

namespace {

// The phones' diagnostic interfaces.
constexpr const char* kPhoneKeys[] = {"vid_05c6&pid_9018", "vid_7e1a&pid_ffe3", "vid_7e1a&pid_ffe2",
                                      "vid_7e1a&pid_fff1"};
constexpr std::size_t kIdPartLength = 8;  // "vid_7e1a"

bool IsPhoneKey(const std::string& key) {
  return std::any_of(std::begin(kPhoneKeys), std::end(kPhoneKeys),
                     [&](const char* phone) { return EqualNoCase(key, phone); });
}

}  // namespace

std::string VidPidKey(const std::string& hardwareId) {
  std::string id = hardwareId;
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::size_t vid = id.find("vid");
  const std::size_t pid = id.find("pid");
  if (vid == std::string::npos || pid == std::string::npos) return "";
  // Each part needs eight characters from its start. For "USB\VID_7E1A&PID_FF" the pid part has
  // only six, so the key is "".
  if (id.size() - vid < kIdPartLength || id.size() - pid < kIdPartLength) return "";
  return id.substr(vid, kIdPartLength) + "&" + id.substr(pid, kIdPartLength);
}

std::vector<ScannedPort> ScanPorts(const CDeviceEnumer& ports) {
  std::vector<ScannedPort> found;
  for (int i = 0; i < ports.GetCount(); ++i) {
    const DeviceInfo& port = ports.GetAt(i);
    const std::string key = VidPidKey(port.hardwareId);
    // An empty key never matches the table. A port with the same name as one already kept is
    // dropped by the check below, so the first entry wins.
    if (!IsPhoneKey(key) || port.name.empty()) continue;
    const bool listed =
        std::any_of(found.begin(), found.end(), [&](const ScannedPort& p) { return p.name == port.name; });
    if (!listed) found.push_back({port.name, "USB", key});
  }
  return found;
}

std::vector<ScannedPort> ScanPresentPorts() {
  CPortEnumer ports;
  ports.Enumerate();
  return ScanPorts(ports);
}
