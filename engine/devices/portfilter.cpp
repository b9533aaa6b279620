/*
 * Reads the DEVICEINFO lists of config.ini and applies them to the enumerated ports.
 * SelectDownloadPorts drops excluded ports and names not starting with COM. Each remaining port
 * gets the USB type of its first matching id, or UART. It then filters by PORTTYPE and drops
 * repeated names. Matching is a lower-case substring test on the instance id.
 */
#include "engine/devices/portfilter.h"

#include <cctype>

#include "platform/text.h"

namespace {

std::vector<std::string> ReadList(const CIniFile& ini, const cfg::IntKey& size, const char* prefix) {
  std::vector<std::string> list;
  const int n = ini.ReadInt(size);
  // Keys are numbered from 1: a size of 2 reads prefix1 and prefix2, and a size of 0 or less reads
  // none.
  for (int i = 1; i <= n; ++i) list.push_back(ini.ReadString(cfg::kDeviceInfo, NumberedKey(prefix, i), ""));
  return list;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

DeviceFilter ReadDeviceFilter(const CIniFile& ini) {
  DeviceFilter f;
  f.notSupported = ReadList(ini, cfg::kIsNotSupportPortSize, cfg::kIsNotSupportPortHwid);
  const int usb = ini.ReadInt(cfg::kIsUsbSize);
  for (int i = 1; i <= usb; ++i) {
    // Ids and types are read in step, so index i of one list belongs to index i of the other.
    f.usbIds.push_back(ini.ReadString(cfg::kDeviceInfo, NumberedKey(cfg::kIsUsbHwid, i), ""));
    f.usbTypes.push_back(ini.ReadString(cfg::kDeviceInfo, NumberedKey(cfg::kIsUsbType, i), ""));
  }
  f.modems = ReadList(ini, cfg::kIsSupportModemSize, cfg::kIsSupportModemHwid);
  return f;
}

int MatchInstanceId(const std::string& instanceId, const std::vector<std::string>& entries) {
  if (instanceId.empty()) return -1;
  std::string id = Lower(instanceId);
  const std::string rev = "&rev_0000";
  // Every occurrence is removed, so an entry without a revision also matches an id that carries
  // rev_0000.
  for (size_t at = id.find(rev); at != std::string::npos; at = id.find(rev, at)) id.erase(at, rev.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // The first matching entry wins, so the order in config.ini sets priority when entries
    // overlap. vid_7e1a&pid_fff1&mi_01 matches USB\VID_7E1A&PID_FFF1&MI_01\ORV0A1B2C3 once
    // lower-cased.
    if (id.find(Lower(entries[i])) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

bool IsMakerPort(const std::string& portName, const std::vector<std::string>& friendlyNames) {
  const std::string mark = "(" + portName + ")";
  for (const std::string& name : friendlyNames) {
    // Only the first name holding the port mark is checked; a later name for the same port never
    // counts.
    if (plat::Contains(name, mark)) return plat::Contains(name, "ORVO") || plat::Contains(name, "orvo");
  }
  return false;
}

std::vector<DownloadPort> SelectDownloadPorts(const std::vector<DeviceInfo>& ports,
                                              const std::vector<std::string>& friendlyNames,
                                              const DeviceFilter& filter, int portType) {
  std::vector<DownloadPort> out;
  for (const DeviceInfo& port : ports) {
    // Exclusion is checked before anything else, so an excluded port never gets a type.
    if (MatchInstanceId(port.instanceId, filter.notSupported) >= 0) continue;
    if (port.name.rfind("COM", 0) != 0) continue;
    int usb = MatchInstanceId(port.instanceId, filter.usbIds);
    // A match past the end of the type list falls back to UART, as does no match.
    std::string type = usb >= 0 && static_cast<size_t>(usb) < filter.usbTypes.size()
                           ? filter.usbTypes[static_cast<size_t>(usb)]
                           : std::string("UART");
    bool keep = portType == 1   ? plat::Contains(type, "UART")
                : portType == 2 ? plat::Contains(type, "USB")
                : portType == 3 ? IsMakerPort(port.name, friendlyNames)
                                : true;
    // A matching type that is empty in the file drops the port, even when PORTTYPE would keep
    // every port.
    if (!keep || type.empty()) continue;
    bool seen = false;
    // The first port of a name is kept and later ones with the same name are dropped.
    for (const DownloadPort& p : out) seen = seen || p.name == port.name;
    if (!seen) out.push_back({port.name, type});
  }
  return out;
}
