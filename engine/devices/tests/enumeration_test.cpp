// The real udev code against device descriptions under umockdev.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/devices/devicemonitor.h"
#include "engine/devices/deviceenumer.h"
#include "engine/devices/downloadportenumer.h"
#include "platform/appdir.h"
#include "platform/porttable.h"
#include "engine/devices/tests/mock_ports.h"
#include "testing/support/pty.h"
#include "testing/support/tempdir.h"


namespace {

// Stable links the port table should end up with: the phone's two interfaces on socket 2, then the
// adapter, the maker port and the excluded device.
const char kPhoneAcm[] = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0";
const char kPhoneDiag[] = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.1-port0";
const char kAdapter[] = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:3:1.0-port0";
const char kMakerPort[] = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0";
const char kExcluded[] = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:5:1.0";

class Enumeration : public devicestest::MockPorts {
 protected:

  // One row per device: name, hardware id, instance id and attached port, so a whole listing
  // compares as one text.
  static std::string Rows(const CDeviceEnumer& e) {
    std::string s;
    for (int i = 0; i < e.GetCount(); ++i) {
      const DeviceInfo& d = e.GetAt(i);
      s += d.name + " | " + d.hardwareId + " | " + d.instanceId + " | " + d.attachedTo + "\n";
    }
    return s;
  }

  static std::string Ports(const CDownloadPortEnumer& e) {
    std::string s;
    // Each port is written as name=type.
    for (int i = 0; i < e.GetCount(); ++i) s += e.GetAt(i).name + "=" + e.GetAt(i).type + ";";
    return s;
  }
};

TEST_F(Enumeration, PortsAndModemsWithSynthesisedIdsAndComNumbers) {
  Load({"phone.umockdev", "adapter.umockdev", "makerport.umockdev", "excluded.umockdev", "board.umockdev"});
  CPortEnumer portEnumer;
  portEnumer.Enumerate();
  // The phone's modem interface took COM1 during the scan, so its diagnostic interface is COM2 and
  // the rest follow in scan order. The board port under a pnp parent gets ACPI ids.
  EXPECT_EQ(Rows(portEnumer),
            "COM2 | USB\\VID_7E1A&PID_FFF1&REV_0232&MI_01 | USB\\VID_7E1A&PID_FFF1&MI_01\\ORV0A1B2C3 | \n"
            "COM3 | USB\\VID_1A2B&PID_3C4D&REV_0600 | USB\\VID_1A2B&PID_3C4D\\1-3 | \n"
            "COM4 | USB\\VID_7E1A&PID_FFE3&REV_0000 | USB\\VID_7E1A&PID_FFE3\\0123456789ABCDEF | \n"
            "COM5 | USB\\VID_2B3C&PID_0007&REV_0100&MI_00 | USB\\VID_2B3C&PID_0007&MI_00\\1-5 | \n"
            "COM6 | ACPI\\PNP0501 | ACPI\\PNP0501\\00:05 | \n");
  CModemEnumer modemEnumer;
  modemEnumer.Enumerate();
  EXPECT_EQ(Rows(modemEnumer),
            "ORVO Modem | USB\\VID_7E1A&PID_FFF1&REV_0232&MI_00 | USB\\VID_7E1A&PID_FFF1&MI_00\\ORV0A1B2C3 | COM1\n");

  // Each USB interface is linked under its stable name, in enumeration order.
  plat::PortTable table;
  EXPECT_EQ(table.Resolve("COM1"), kPhoneAcm);
  EXPECT_EQ(table.Resolve("COM2"), kPhoneDiag);
  EXPECT_EQ(table.Resolve("COM3"), kAdapter);
  EXPECT_EQ(table.Resolve("COM4"), kMakerPort);
  EXPECT_EQ(table.Resolve("COM5"), kExcluded);
  EXPECT_EQ(table.Resolve("COM6"), "/dev/ttyS0");  // no stable link: the node itself
  EXPECT_EQ(table.Resolve("COM7"), "");
}

TEST_F(Enumeration, KnownDevicesKeepTheirNumbersAndNewOnesTakeTheLowestFree) {
  plat::PortTable table;
  ASSERT_TRUE(table.Link("COM1", "/dev/ttyUSB1"));  // the cable, linked by hand to its node
  ASSERT_TRUE(table.Link("COM3", "/dev/ttyUSB9"));  // a device that is not present
  Load({"adapter.umockdev", "phone.umockdev"});
  // COM1 is linked by hand to the adapter's node, so the adapter keeps it. COM3 is held by an
  // absent device, so the phone's interfaces take COM2 and COM4.
  CPortEnumer first;
  first.Enumerate();
  EXPECT_EQ(first.GetCount(), 2);
  EXPECT_EQ(table.Resolve("COM2"), kPhoneAcm);
  EXPECT_EQ(table.Resolve("COM4"), kPhoneDiag);

  // Adding the maker port keeps the earlier numbers. The new device takes COM5, the lowest free
  // name. The list follows udev's order, not COM numbers.
  Load({"makerport.umockdev"});
  CPortEnumer second;
  second.Enumerate();
  ASSERT_EQ(second.GetCount(), 3);
  EXPECT_EQ(second.GetAt(0).name, "COM4");
  EXPECT_EQ(second.GetAt(1).name, "COM1");
  EXPECT_EQ(second.GetAt(2).name, "COM5");
  EXPECT_EQ(table.Resolve("COM5"), kMakerPort);
}

TEST_F(Enumeration, DownloadPortsThroughConfigAndTheTablesPseudoTerminals) {
  Load({"phone.umockdev", "adapter.umockdev", "makerport.umockdev", "excluded.umockdev"});
  testsupport::PtyPair phone;
  plat::PortTable table;
  ASSERT_TRUE(table.Link("COM9", phone.SlavePath()));
  // COM9 leads to a live pty slave and is listed; COM8 leads to a plain file and is not.
  ASSERT_TRUE(table.Link("COM8", program / "not-a-terminal"));
  struct Case {
    int portType;
    const char* expected;
  } cases[] = {
      {0, "COM2=USB ORVO Diag;COM3=UART;COM4=USB ORVO;COM9=UART;"},
      {1, "COM3=UART;COM9=UART;"},
      {2, "COM2=USB ORVO Diag;COM4=USB ORVO;"},
      {3, "COM2=USB ORVO Diag;COM4=USB ORVO;"},
  };
  // Each case rewrites config.ini and builds a new enumerator, because the filter is read only at
  // construction.
  for (const auto& c : cases) {
    program.Write("config.ini", "[INTERFACE]\nPORTTYPE=" + std::to_string(c.portType) +
                                    "\n[DEVICEINFO]\nIsNotSupportPortSize=1\n"
                                    "IsNotSupportPortHWID1=vid_2b3c&pid_0007\n"
                                    "IsUSBSize=2\nIsUSBHWID1=vid_7e1a&pid_fff1&mi_01\nIsUSBType1=USB ORVO Diag\n"
                                    "IsUSBHWID2=vid_7e1a&pid_ffe3\nIsUSBType2=USB ORVO\n");
    CDownloadPortEnumer enumer;
    enumer.Enumerate();
    EXPECT_EQ(Ports(enumer), c.expected) << c.portType;
  }
  // Without config.ini every present port is a UART port.
  ::unlink((program / "config.ini").c_str());
  CDownloadPortEnumer plain;
  plain.Enumerate();
  // COM5 comes back because no exclusion list is read.
  EXPECT_EQ(Ports(plain), "COM2=UART;COM3=UART;COM4=UART;COM5=UART;COM9=UART;");
  plain.Clear();
  // Clear empties the result as well as the names.
  EXPECT_EQ(plain.GetCount(), 0);
}

TEST_F(Enumeration, MonitorReportsArrivalChangeAndRemoval) {
  Load({"adapter.umockdev"});
  CDeviceMonitor monitor;
  ASSERT_TRUE(monitor.Start());
  // Sysfs paths of the adapter's tty and of the USB device above it.
  const char* tty = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/ttyUSB1/tty/ttyUSB1";
  const char* usb = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";
  struct Step {
    const char* syspath;
    const char* action;
    DWORD event;
  } steps[] = {
      {usb, "add", 0},  // not a port: no change reported
      {tty, "add", DBT_DEVICEARRIVAL},
      {tty, "change", DBT_DEVNODES_CHANGED},
      {tty, "remove", DBT_DEVICEREMOVECOMPLETE},
  };
  for (const auto& s : steps) {
    mock.Uevent(s.syspath, s.action);
    pollfd pfd{monitor.GetFd(), POLLIN, 0};
    // A step that expects no event polls for only 100 ms; the others wait up to two seconds.
    int ready = ::poll(&pfd, 1, s.event ? 2000 : 100);
    DWORD event = 0;
    if (s.event == 0) {
      // Either nothing is readable, or ReadChange takes the USB device, passes it over and finds
      // nothing more.
      EXPECT_FALSE(ready > 0 && monitor.ReadChange(event)) << s.action << " " << event;
      continue;
    }
    ASSERT_EQ(ready, 1) << s.action;
    ASSERT_TRUE(monitor.ReadChange(event));
    EXPECT_EQ(event, s.event) << s.action;
  }
  DWORD none = 0;
  // Every change has been taken, so nothing is left waiting.
  EXPECT_FALSE(monitor.ReadChange(none));
}

}  // namespace
