/*
 * Scans udev's tty devices and keeps those with a USB interface or a PnP/PCI board parent. Each
 * kept device gets a Windows-style id pair, a description and a stable path. ListPresentDevices
 * then matches each device against the platform port table, and assigns a new COM name when no
 * link points at its stable path or its node. Only devices of the requested class are returned.
 * The scan and the assignment run for every class, so even a modem listing can add table links for
 * ports. For the Ports class, the table's links that lead to pseudo-terminals are appended last.
 */
#include "engine/devices/devicesource.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/devices/udevhandle.h"
#include "engine/devices/usbids.h"
#include "platform/porttable.h"

namespace devices {
namespace {

// Trims whitespace at both ends, because sysfs attribute text ends in a newline.
std::string Attr(udev_device* d, const char* name) {
  std::string v = UdevText(udev_device_get_sysattr_value(d, name));
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.pop_back();
  size_t b = 0;
  while (b < v.size() && std::isspace(static_cast<unsigned char>(v[b]))) ++b;
  return v.substr(b);
}

int HexAttr(udev_device* d, const char* name) {
  std::string v = Attr(d, name);
  // Parsed as base 16: "0a" gives 10. Empty text gives -1, and text that is not hex gives 0 from
  // strtol.
  return v.empty() ? -1 : static_cast<int>(std::strtol(v.c_str(), nullptr, 16));
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "0x8086" -> "8086".
std::string HexDigits(const std::string& text) {
  // rfind at position 0 is a prefix test, so only a leading 0x is cut.
  return Upper(text.rfind("0x", 0) == 0 ? text.substr(2) : text);
}

bool ContainsNoCase(const std::string& text, const std::string& part) {
  // An empty part matches nothing here, although find would match it everywhere.
  return !part.empty() && Upper(text).find(Upper(part)) != std::string::npos;
}

// The device's /dev/serial/by-path link, which stays the same for a socket
// of the machine; the device node when there is none.
std::string StableLink(udev_device* d, const std::string& devnode) {
  std::string links = UdevText(udev_device_get_property_value(d, "DEVLINKS"));
  // DEVLINKS is a space-separated list; the first link under by-path wins.
  size_t start = 0;
  while (start < links.size()) {
    size_t end = links.find(' ', start);
    if (end == std::string::npos) end = links.size();
    std::string link = links.substr(start, end - start);
    if (link.rfind("/dev/serial/by-path/", 0) == 0) return link;
    start = end + 1;
  }
  return devnode;
}

struct Found {
  DeviceClass cls;
  PresentDevice device;
  std::string stableLink;
};

// A tty device with a USB interface above it.
bool DescribeUsb(udev_device* tty, Found& f) {
  udev_device* intf = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_interface");
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
  // Both the interface and the device above it must exist. A tty without them is left to
  // DescribeBoardPort.
  if (!intf || !usb) return false;
  // The interface's class, subclass and protocol decide Modem or Ports. A missing attribute passes
  // -1.
  f.cls = IsModemInterface(HexAttr(intf, "bInterfaceClass"), HexAttr(intf, "bInterfaceSubClass"),
                           HexAttr(intf, "bInterfaceProtocol"))
              ? DeviceClass::Modem
              : DeviceClass::Ports;
  UsbIdParts parts;
  parts.vid = Attr(usb, "idVendor");
  parts.pid = Attr(usb, "idProduct");
  parts.rev = Attr(usb, "bcdDevice");
  // Only a device with more than one interface passes on its interface number. The phone gets
  // MI_01 in its ids, the single-interface adapter gets none.
  if (std::atoi(Attr(usb, "bNumInterfaces").c_str()) > 1) parts.interface = HexAttr(intf, "bInterfaceNumber");
  parts.serial = Attr(usb, "serial");
  parts.path = UdevText(udev_device_get_sysname(usb));
  DeviceIds ids = MakeUsbIds(parts);
  f.device.instanceId = ids.instanceId;
  f.device.hardwareId = ids.hardwareId;

  // The name falls back from the interface text to the product, then the hardware database model,
  // then a fixed name for the class.
  std::string what = Attr(intf, "interface");
  if (what.empty()) what = Attr(usb, "product");
  if (what.empty()) what = UdevText(udev_device_get_property_value(tty, "ID_MODEL_FROM_DATABASE"));
  if (what.empty()) what = f.cls == DeviceClass::Modem ? "USB Modem" : "USB Serial Port";
  std::string maker = Attr(usb, "manufacturer");
  // The maker goes in front unless the name already holds it in any case. Maker "Abc" with product
  // "Abc Cable" stays "Abc Cable".
  f.device.description = maker.empty() || ContainsNoCase(what, maker) ? what : maker + " " + what;
  return true;
}

// A serial port of the machine itself (PnP or PCI); the kernel's unused
// placeholder ports are left out.
bool DescribeBoardPort(udev_device* tty, Found& f) {
  // Walks up the parents; the first platform, pnp or pci parent decides the outcome.
  for (udev_device* p = udev_device_get_parent(tty); p; p = udev_device_get_parent(p)) {
    std::string subsystem = UdevText(udev_device_get_subsystem(p));
    std::string name = UdevText(udev_device_get_sysname(p));
    // A platform parent marks one of the kernel's placeholder ports, so the tty is dropped.
    if (subsystem == "platform") return false;
    if (subsystem == "pnp") {
      std::string id = Upper(Attr(p, "id"));
      // Only the first line is kept, because a PnP device can list several ids, one per line.
      id = id.substr(0, id.find('\n'));
      if (id.empty()) return false;
      // Id PNP0501 under sysname 00:05 gives ACPI\PNP0501\00:05.
      f.device.instanceId = "ACPI\\" + id + "\\" + name;
      f.device.hardwareId = "ACPI\\" + id;
      f.device.description = "Communications Port";
      f.cls = DeviceClass::Ports;
      return true;
    }
    if (subsystem == "pci") {
      // Vendor text "0x8086" becomes VEN_8086.
      std::string hw = "PCI\\VEN_" + HexDigits(Attr(p, "vendor")) + "&DEV_" + HexDigits(Attr(p, "device"));
      f.device.instanceId = hw + "\\" + name;
      f.device.hardwareId = hw;
      f.device.description = "PCI Serial Port";
      f.cls = DeviceClass::Ports;
      return true;
    }
  }
  return false;
}

bool IsPseudoTerminal(const std::string& path) {
  struct stat st;
  // A path that fails stat or is not a character device is never a pseudo-terminal.
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  unsigned m = major(st.st_rdev);
  // Checked against the character device's major number.
  return m >= 136 && m <= 143;  // UNIX 98 pseudo-terminal slaves
}

std::vector<Found> ScanUdev() {
  std::vector<Found> out;
  UdevPtr<udev> u(udev_new());
  if (!u) return out;
  UdevPtr<udev_enumerate> e(udev_enumerate_new(u.get()));
  // Any udev failure here gives an empty scan rather than an error.
  if (!e || udev_enumerate_add_match_subsystem(e.get(), "tty") < 0 || udev_enumerate_scan_devices(e.get()) < 0)
    return out;
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e.get())) {
    UdevPtr<udev_device> d(udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(entry)));
    if (!d) continue;
    Found f{};
    f.device.devnode = UdevText(udev_device_get_devnode(d.get()));
    // A tty entry without a device node is skipped.
    if (f.device.devnode.empty()) continue;
    // USB is tried first; a tty that neither describer accepts is left out.
    if (!DescribeUsb(d.get(), f) && !DescribeBoardPort(d.get(), f)) continue;
    f.stableLink = StableLink(d.get(), f.device.devnode);
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace

std::vector<PresentDevice> ListPresentDevices(DeviceClass cls) {
  std::vector<Found> found = ScanUdev();
  plat::PortTable table;
  // links is a copy taken once. Names assigned in the loop are appended to it so that later
  // devices see them.
  auto links = table.List();
  std::vector<PresentDevice> out;
  for (Found& f : found) {
    // A link the table already has, to the stable name or the node itself.
    std::string name;
    for (const auto& [com, target] : links) {
      // A link made by hand to the plain node counts as well as one to the stable path.
      if (target == f.stableLink || target == f.device.devnode) {
        name = com;
        break;
      }
    }
    if (name.empty()) {
      // When Assign gives no name, portName stays empty and a port's friendly name is just its
      // description.
      name = table.Assign(f.stableLink);
      if (!name.empty()) links.emplace_back(name, f.stableLink);
    }
    // The class check comes after naming, so every scanned device gets its COM name in scan order
    // whatever class is asked for. That is why the phone's modem interface holds COM1 even in a
    // Ports listing.
    if (f.cls != cls) continue;
    f.device.portName = name;
    f.device.friendlyName =
        cls == DeviceClass::Ports && !name.empty() ? f.device.description + " (" + name + ")" : f.device.description;
    out.push_back(std::move(f.device));
  }
  if (cls == DeviceClass::Ports) {
    for (const auto& [com, target] : links) {
      // A table link whose target is no longer a pseudo-terminal slave is skipped.
      if (!IsPseudoTerminal(target)) continue;
      auto slash = target.rfind('/');
      PresentDevice p;
      p.portName = com;
      p.devnode = target;
      p.hardwareId = "PTY\\PSEUDO_TERMINAL";
      // /dev/pts/3 gives PTY\PSEUDO_TERMINAL\3. Without a slash, npos+1 wraps to 0 and the whole
      // target is used.
      p.instanceId = p.hardwareId + "\\" + target.substr(slash + 1);
      p.description = "Pseudo-terminal";
      p.friendlyName = p.description + " (" + com + ")";
      out.push_back(std::move(p));
    }
  }
  return out;
}

}  // namespace devices
