// The port finder's scan: the vid&pid key of a hardware id, and the ports
// whose key is one of the phones'.
#include "modemlib/portscan.h"

#include <gtest/gtest.h>

#include "engine/devices/deviceenumer.h"

namespace modemtest {
namespace {

// One VidPidKey case; its name labels the case in test output.
struct KeyCase {
  const char* name;
  const char* hardwareId;
  const char* key;
};

// gtest prints a failing parameter through this, so only the case name is shown.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class VidPidKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VidPidKeys, Key) { EXPECT_EQ(VidPidKey(GetParam().hardwareId), GetParam().key); }

// Only the vid and pid fields survive, lowercased: "USB\VID_05C6&PID_9018&REV_0000" gives
// "vid_05c6&pid_9018". A field with only three digits, a non-USB id or an empty id gives an empty
// key.
INSTANTIATE_TEST_SUITE_P(
    Cases, VidPidKeys,
    ::testing::Values(KeyCase{"WithInterface", "USB\\VID_7E1A&PID_FFE3&MI_01", "vid_7e1a&pid_ffe3"},
                      KeyCase{"WithRevision", "USB\\VID_05C6&PID_9018&REV_0000", "vid_05c6&pid_9018"},
                      KeyCase{"PidAtTheEnd", "USB\\VID_7E1A&PID_FFE3", "vid_7e1a&pid_ffe3"},  // "pid" ends exactly
                      KeyCase{"PidOfThreeDigits", "USB\\VID_7E1A&PID_FFE", ""},               // seven after "pid"
                      KeyCase{"VidOfThreeDigits", "USB\\PID_FFE3&VID_7E1", ""},               // seven after "vid"
                      KeyCase{"NotUsb", "ACPI\\PNP0501", ""}, KeyCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An enumeration result given by the test.
class GivenPorts : public CDeviceEnumer {
 public:
  GivenPorts(std::initializer_list<DeviceInfo> ports) {
    for (const DeviceInfo& p : ports) Add(p);
  }
  // Enumerate does nothing, so the port list stays exactly as passed to the constructor.
  void Enumerate() override {}
};

std::string Scan(const CDeviceEnumer& ports) {
  std::string s;
  // Builds one "name,type,key;" entry per scanned port, in the order ScanPorts returns them.
  for (const ScannedPort& p : ScanPorts(ports)) s += p.name + "," + p.type + "," + p.vidPid + ";";
  return s;
}

TEST(PortScan, PhonesPortsInEnumerationOrderOncePerName) {
  GivenPorts ports{
      {"COM3", "USB\\VID_1A2B&PID_3C4D&REV_0600", "USB\\VID_1A2B&PID_3C4D\\1-3", ""},
      {"COM9", "USB\\VID_05C6&PID_9018&REV_0000", "USB\\VID_05C6&PID_9018\\5&1", ""},
      {"COM4", "USB\\VID_7E1A&PID_FFF1&REV_0232&MI_01", "USB\\VID_7E1A&PID_FFF1&MI_01\\A", ""},
      {"COM9", "USB\\VID_7E1A&PID_FFE2&REV_0000", "USB\\VID_7E1A&PID_FFE2\\B", ""},  // same name again
      {"COM6", "PTY\\PSEUDO_TERMINAL", "PTY\\PSEUDO_TERMINAL\\5", ""},
  };
  // COM3's key is not a phone's and COM6 is not USB, so both drop out. The second COM9 drops out
  // because its name is already taken. COM9 comes before COM4, as in the enumeration.
  EXPECT_EQ(Scan(ports), "COM9,USB,vid_05c6&pid_9018;COM4,USB,vid_7e1a&pid_fff1;");
  EXPECT_EQ(Scan(GivenPorts{{"COM6", "PTY\\PSEUDO_TERMINAL", "PTY\\PSEUDO_TERMINAL\\5", ""}}), "");
}

}  // namespace
}  // namespace modemtest
