/*
 * Tests the helpers that turn udev findings into Windows-style ids and pick download ports from
 * them: id building and modem detection, instance-id matching, maker ports found by friendly name,
 * and SelectDownloadPorts under a DEVICEINFO filter. SelectPorts holds one fixed machine, reads
 * each filter from a config.ini written into a temporary folder, and flattens a result with
 * Names() so that one comparison checks order, names and types together.
 */
#include "engine/devices/portfilter.h"

#include <gtest/gtest.h>

#include "engine/devices/usbids.h"
#include "testing/support/tempdir.h"

namespace {

TEST(UsbIds, WindowsStyleInstanceAndHardwareIds) {
  // Traced: interface 1 gives &MI_01 in both ids; rev "600" is padded to 0600; interface -1 leaves
  // MI out; interface 10 prints as MI_0A; a serial with a blank, an empty one, or one with a comma
  // is replaced by the port path in the instance id.
  struct Case {
    devices::UsbIdParts parts;
    const char* instanceId;
    const char* hardwareId;
  } cases[] = {
      {{"7e1a", "fff1", "0232", 1, "ORV0A1B2C3", "1-2"},
       "USB\\VID_7E1A&PID_FFF1&MI_01\\ORV0A1B2C3",
       "USB\\VID_7E1A&PID_FFF1&REV_0232&MI_01"},
      {{"1a2b", "3c4d", "600", -1, "A 17", "1-3"}, "USB\\VID_1A2B&PID_3C4D\\1-3", "USB\\VID_1A2B&PID_3C4D&REV_0600"},
      {{"7e1a", "ffe3", "0000", 10, "", "3-1.4"},
       "USB\\VID_7E1A&PID_FFE3&MI_0A\\3-1.4",
       "USB\\VID_7E1A&PID_FFE3&REV_0000&MI_0A"},
      {{"7e1a", "ffe3", "0000", -1, "a,b", "1-4"}, "USB\\VID_7E1A&PID_FFE3\\1-4", "USB\\VID_7E1A&PID_FFE3&REV_0000"},
  };
  for (const auto& c : cases) {
    devices::DeviceIds ids = devices::MakeUsbIds(c.parts);
    EXPECT_EQ(ids.instanceId, c.instanceId);
    EXPECT_EQ(ids.hardwareId, c.hardwareId);
  }
  // Only class 2, subclass 2 with a protocol from 1 to 6 is a modem; protocol 0 and the vendor
  // class 0xFF are ports.
  EXPECT_TRUE(devices::IsModemInterface(0x02, 0x02, 0x01));
  EXPECT_FALSE(devices::IsModemInterface(0x02, 0x02, 0x00));  // ACM without AT commands: a port
  EXPECT_FALSE(devices::IsModemInterface(0xFF, 0xFF, 0xFF));
}

TEST(PortFilter, InstanceIdMatchRule) {
  // Matching ignores case and looks for an entry inside the id, giving the index of the first
  // entry found; &REV_0000 is removed from the id first, while &REV_0001 stays and breaks the
  // match.
  const std::vector<std::string> entries = {"vid_7e1a&pid_fff1\\5", "VID_1A2B"};
  struct Case {
    const char* instanceId;
    int index;
  } cases[] = {
      {"USB\\VID_7E1A&PID_FFF1&REV_0000\\5&1234", 0},  // "&rev_0000" goes before the test
      {"USB\\VID_7E1A&PID_FFF1&REV_0001\\5&1234", -1},
      {"usb\\vid_1a2b&pid_3c4d\\1-3", 1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchInstanceId(c.instanceId, entries), c.index) << c.instanceId;
  EXPECT_EQ(MatchInstanceId("USB\\X", {"nothing", ""}), 1);  // an empty entry matches every id
  // An empty id matches nothing, not even an empty entry.
  EXPECT_EQ(MatchInstanceId("", {""}), -1);
}

TEST(PortFilter, MakerPortByFriendlyName) {
  // A port is looked up as "(COMn)" with its parentheses; the names that make maker ports here
  // carry ORVO in either case.
  const std::vector<std::string> names = {"Serial Works USB-Serial Cable (COM10)", "orvo Download Port (COM1)",
                                          "ORVO Diagnostics (COM2)", "Communications Port (COM3)",
                                          "ORVO Diagnostics (COM3)"};
  EXPECT_TRUE(IsMakerPort("COM1", names));   // (COM1) is not found in "(COM10)"
  EXPECT_TRUE(IsMakerPort("COM2", names));
  EXPECT_FALSE(IsMakerPort("COM3", names));  // only the first name holding (COM3) counts
  EXPECT_FALSE(IsMakerPort("COM10", names));
  EXPECT_FALSE(IsMakerPort("COM4", names));
}

// The present ports of a machine and the filter of its config.ini.
class SelectPorts : public ::testing::Test {
 protected:
  // Each device has a port name, a hardware id and an instance id; COM2 appears under two devices,
  // and com7 and LPT1 are in no expected result below.
  std::vector<DeviceInfo> ports = {
      {"COM2", "USB\\VID_7E1A&PID_FFF1&REV_0232&MI_01", "USB\\VID_7E1A&PID_FFF1&MI_01\\ORV1", ""},
      {"COM3", "USB\\VID_1A2B&PID_3C4D&REV_0600", "USB\\VID_1A2B&PID_3C4D\\1-3", ""},
      {"com7", "ACPI\\PNP0501", "ACPI\\PNP0501\\00:05", ""},
      {"COM4", "USB\\VID_7E1A&PID_FFE3&REV_0000", "USB\\VID_7E1A&PID_FFE3\\0123", ""},
      {"COM5", "USB\\VID_2B3C&PID_0007&REV_0100&MI_00", "USB\\VID_2B3C&PID_0007&MI_00\\1-5", ""},
      {"COM2", "USB\\VID_1A2B&PID_3C4D&REV_0600", "USB\\VID_1A2B&PID_3C4D\\1-6", ""},
      {"LPT1", "ACPI\\PNP0400", "ACPI\\PNP0400\\00:06", ""},
  };
  std::vector<std::string> friendly = {"ORVO Diagnostics (COM2)", "Serial Works USB-Serial Cable (COM3)",
                                       "Communications Port (com7)", "orvo Download Port (COM4)",
                                       "Beacon GPS Receiver (COM5)"};

  // Puts the [DEVICEINFO] header in front and overwrites the same config.ini on each call.
  DeviceFilter Filter(const std::string& deviceInfo) {
    return ReadDeviceFilter(CIniFile(dir.Write("config.ini", "[DEVICEINFO]\n" + deviceInfo)));
  }
  static std::string Names(const std::vector<DownloadPort>& result) {
    std::string s;
    for (const auto& p : result) s += p.name + "=" + p.type + ";";
    return s;
  }
  testsupport::TempDir dir;
};

TEST_F(SelectPorts, TypesExclusionsAndPortTypes) {
  // Traced for port type 0: COM2 takes the type of the MI_01 entry, COM3 matches no entry and is
  // UART, COM4 takes the second type, COM5 is excluded, and the second COM2 is left out because
  // the first is listed. Type 1 keeps only the UART ports, types 2 and 3 the typed USB ports, and
  // type 7 lists as 0 does.
  DeviceFilter filter = Filter(
      "IsNotSupportPortSize=1\nIsNotSupportPortHWID1=vid_2b3c&pid_0007\n"
      "IsUSBSize=2\nIsUSBHWID1=vid_7e1a&pid_fff1&mi_01\nIsUSBType1=USB ORVO Diag\n"
      "IsUSBHWID2=VID_7E1A&PID_FFE3\nIsUSBType2=USB ORVO\n");
  struct Case {
    int portType;
    const char* expected;
  } cases[] = {
      {0, "COM2=USB ORVO Diag;COM3=UART;COM4=USB ORVO;"},
      {1, "COM3=UART;COM2=UART;"},  // the second COM2 is listed once the first is filtered out
      {2, "COM2=USB ORVO Diag;COM4=USB ORVO;"},
      {3, "COM2=USB ORVO Diag;COM4=USB ORVO;"},
      {7, "COM2=USB ORVO Diag;COM3=UART;COM4=USB ORVO;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Names(SelectDownloadPorts(ports, friendly, filter, c.portType)), c.expected) << c.portType;
  }
  // Without friendly names no port is a maker port.
  EXPECT_EQ(Names(SelectDownloadPorts(ports, {}, filter, 3)), "");
}

TEST_F(SelectPorts, MissingAndEmptyEntries) {
  struct Case {
    const char* deviceInfo;
    const char* expected;
  } cases[] = {
      // The second pair is missing: its empty id matches every other port,
      // whose type is then empty and which is dropped.
      {"IsUSBSize=2\nIsUSBHWID1=vid_7e1a\nIsUSBType1=USB\n", "COM2=USB;COM4=USB;"},
      {"IsUSBSize=2\nIsUSBHWID1=vid_7e1a\nIsUSBType1=USB\nIsUSBType2=Other\n", "COM2=USB;COM3=Other;COM4=USB;COM5=Other;"},
      {"IsNotSupportPortSize=1\n", ""},  // an empty exclusion hides every port
      {"IsNotSupportPortSize=0\nIsNotSupportPortHWID1=vid\n", "COM2=UART;COM3=UART;COM4=UART;COM5=UART;"},
      {"IsUSBSize=-3\n", "COM2=UART;COM3=UART;COM4=UART;COM5=UART;"},
  };
  // In the second case the missing second id makes Other the type of every port the first entry
  // misses; a size of 0 ignores the numbered id after it, and a negative size counts as no
  // entries.
  for (const auto& c : cases) {
    EXPECT_EQ(Names(SelectDownloadPorts(ports, friendly, Filter(c.deviceInfo), 0)), c.expected) << c.deviceInfo;
  }
}

}  // namespace
