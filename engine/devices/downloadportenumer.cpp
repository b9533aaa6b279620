/*
 * Builds the download ports in one pass. Enumerate refreshes the port enumerator and collects
 * every present port's friendly name. It then hands both, with the filter read at construction, to
 * SelectDownloadPorts. The filter is read once, while PORTTYPE is read through the ini object on
 * every Enumerate.
 */
#include "engine/devices/downloadportenumer.h"

#include "engine/common/appfolder.h"
#include "engine/devices/devicesource.h"

namespace {

// Friendly names are read into 2048 bytes; a longer one is cut.
constexpr size_t kFriendlyNameMax = 2047;

}  // namespace

CDownloadPortEnumer::CDownloadPortEnumer()
    : ini_(std::make_unique<CIniFile>(GetAppDir() + "config.ini")) {
  filter_ = ReadDeviceFilter(*ini_);
}

CDownloadPortEnumer::~CDownloadPortEnumer() { Clear(); }

void CDownloadPortEnumer::Clear() {
  result_.clear();
  friendlyNames_.clear();
}

void CDownloadPortEnumer::Enumerate() {
  Clear();
  // 1 keeps UART types, 2 keeps USB types, 3 keeps maker ports, and any other value keeps every
  // port.
  const int portType = ini_->ReadInt(cfg::kPortType);
  portEnumer_.Enumerate();
  for (const auto& d : devices::ListPresentDevices(devices::DeviceClass::Ports)) {
    // These names come from a separate listing and serve only to find maker ports.
    friendlyNames_.push_back(d.friendlyName.substr(0, kFriendlyNameMax));
  }
  std::vector<DeviceInfo> ports;
  for (int i = 0; i < portEnumer_.GetCount(); ++i) ports.push_back(portEnumer_.GetAt(i));
  result_ = SelectDownloadPorts(ports, friendlyNames_, filter_, portType);
}
