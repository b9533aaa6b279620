// SCSI devices of phones (and other USB storage) found through udev.
#pragma once

#include <string>
#include <vector>

struct DeviceRecord {
  int handle = -1;          // the open device; -1 until a device is opened
  std::string devicePath;   // /dev/sgN; empty for serial ports
  std::string friendlyName;
  std::string description;
  std::string objectName;   // the device's sysfs path
  std::string instanceId;   // USBSTOR\CDROM&VEN_ORVO&PROD_USB_MODEM&REV_2.31\<serial>
};

// The present SCSI generic devices of the SCSI peripheral type (0 disk,
// 5 CD-ROM) that sit on USB, in enumeration order.
std::vector<DeviceRecord> ListUsbScsiDevices(int scsiType);

// Windows-style instance id of a USB storage device: kind "CDROM" or
// "DISK"; blanks and unusual characters become '_'.
std::string MakeUsbStorId(const std::string& kind, const std::string& vendor, const std::string& model,
                          const std::string& rev, const std::string& serial);
