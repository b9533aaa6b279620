/*
 * Enumerates scsi_generic devices through udev. It keeps those that have a device node, whose SCSI
 * parent has the requested peripheral type and that sit under a USB device. Each one becomes a
 * DeviceRecord with a USBSTOR-style instance id from MakeUsbStorId. UdevPtr owns the udev,
 * enumerate and child device handles, while the parent devices are taken from the child without a
 * reference of their own.
 */
#include "cdswitch/scsidrives.h"

#include <cstdlib>

#include "engine/devices/udevhandle.h"
#include "engine/devices/usbids.h"

namespace {

using devices::UdevPtr;
using devices::UdevText;

std::string Trimmed(const char* s) {
  std::string v = UdevText(s);
  size_t b = v.find_first_not_of(" \t\n");
  size_t e = v.find_last_not_of(" \t\n");
  // Text made only of spaces, tabs or newlines gives the empty string.
  return b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
}

std::string IdPart(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    auto u = static_cast<unsigned char>(c);
    // Control bytes, space, bytes from 0x7F up, commas and backslashes become '_'. For example,
    // "USB Modem" gives "USB_Modem", so no part can add a separator to the id.
    if (u <= 0x20 || u >= 0x7F || c == ',' || c == '\\') c = '_';
  }
  return out;
}

}  // namespace

std::string MakeUsbStorId(const std::string& kind, const std::string& vendor, const std::string& model,
                          const std::string& rev, const std::string& serial) {
  return "USBSTOR\\" + kind + "&VEN_" + IdPart(vendor) + "&PROD_" + IdPart(model) + "&REV_" + IdPart(rev) + "\\" +
         IdPart(serial);
}

std::vector<DeviceRecord> ListUsbScsiDevices(int scsiType) {
  std::vector<DeviceRecord> out;
  UdevPtr<udev> u(udev_new());
  if (!u) return out;
  UdevPtr<udev_enumerate> e(udev_enumerate_new(u.get()));
  if (!e || udev_enumerate_add_match_subsystem(e.get(), "scsi_generic") < 0 ||
      udev_enumerate_scan_devices(e.get()) < 0)
    return out;
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e.get())) {
    UdevPtr<udev_device> sg(udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(entry)));
    if (!sg || !udev_device_get_devnode(sg.get())) continue;
    udev_device* scsi = udev_device_get_parent_with_subsystem_devtype(sg.get(), "scsi", "scsi_device");
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(sg.get(), "usb", "usb_device");
    if (!scsi || !usb) continue;
    std::string type = Trimmed(udev_device_get_sysattr_value(scsi, "type"));
    // A missing type attribute skips the device; the value is read as a decimal number, such as
    // "5" for a CD-ROM.
    if (type.empty() || std::atoi(type.c_str()) != scsiType) continue;
    std::string vendor = Trimmed(udev_device_get_sysattr_value(scsi, "vendor"));
    std::string model = Trimmed(udev_device_get_sysattr_value(scsi, "model"));
    std::string serial = Trimmed(udev_device_get_sysattr_value(usb, "serial"));
    // Without a usable serial, the USB device's sysname takes its place in the id.
    if (!devices::IsUsableSerial(serial)) serial = UdevText(udev_device_get_sysname(usb));
    DeviceRecord r;
    r.devicePath = udev_device_get_devnode(sg.get());
    r.instanceId = MakeUsbStorId(scsiType == 5 ? "CDROM" : "DISK", vendor, model,
                                 Trimmed(udev_device_get_sysattr_value(scsi, "rev")), serial);
    r.friendlyName = vendor + " " + model + " USB Device";
    r.description = scsiType == 5 ? "CD-ROM Drive" : "Disk drive";
    r.objectName = UdevText(udev_device_get_syspath(sg.get()));
    out.push_back(std::move(r));
  }
  return out;
}
