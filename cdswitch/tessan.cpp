// The library's exports. Nothing is thrown through them.
#include <memory>

#include "cdswitch/iodevice.h"
#include "cdswitch/switch.h"

void SwitchCdromToPorts(ScsiPort& port) {
  // The vendor command that takes the phone out of its CD-ROM mode.
  static const unsigned char kSwitchCdb[6] = {0x9F, 0x01, 0x00, 0x00, 0x00, 0x00};
  std::unique_ptr<CIODevice> device = std::make_unique<CIODevice>(port);
  if (device->Open(1, "")) device->Write(kSwitchCdb, sizeof kSwitchCdb, nullptr, 0);
}

extern "C" {

void ChangeCDROM2Port() {
  try {
    SwitchCdromToPorts(SystemScsiPort());
  } catch (...) {
  }
}

IOInterface* GetSCSIService() {
  try {
    return new CIODevice();
  } catch (...) {
    return nullptr;
  }
}

void ReleaseSCSIService(IOInterface* service) { delete service; }

}  // extern "C"
