// Finding the device: the match rules, the first match, and that every
// interface opened on the way is closed again.
#include <gtest/gtest.h>

#include <functional>

#include "fastboot/quarrin.h"
#include "fastboot/tests/bench.h"
#include "fastboot/tests/recorder.h"

namespace {

using quarrintest::LogLine;
using quarrintest::Lines;
using quarrintest::Record;

// Each poll opens and closes the matching interface once and sends nothing, so 60 polls give 60
// opens, 60 closes and no open handle.
TEST(QuarrinDevice, SixtyPollsOpenAndCloseTheDeviceSixtyTimes) {
  quarrintest::Bench bench;
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(Arm11HasDevice(nullptr, Record)) << i;
  EXPECT_EQ(bench.bus.Opens(bench.name), 60);
  EXPECT_EQ(bench.bus.Closes(bench.name), 60);
  EXPECT_EQ(usbapi::OpenHandleCount(), 0u);
  EXPECT_TRUE(bench.bus.Transfers(bench.name).empty()) << "a poll sends nothing";
}

// Each case plugs a default description altered by one field. The five listed vendors and a
// missing serial number are accepted. Another vendor, one or three endpoints, protocol 0x01,
// another subclass or class, or unreadable descriptors are refused.
TEST(QuarrinDevice, OnlyAFastbootInterfaceOfAKnownVendorIsTaken) {
  struct Case {
    const char* what;
    std::function<void(usbapi::SimInterfaceDesc&)> change;
    bool taken;
  } cases[] = {
      {"vendor 18d1", [](auto&) {}, true},
      {"vendor 0451", [](auto& d) { d.vendorId = 0x0451; }, true},
      {"vendor 22b8", [](auto& d) { d.vendorId = 0x22b8; }, true},
      {"vendor 0bb4", [](auto& d) { d.vendorId = 0x0bb4; }, true},
      {"vendor 7e1a", [](auto& d) { d.vendorId = 0x7e1a; }, true},
      {"no serial number", [](auto& d) { d.serial.clear(); }, true},
      {"another vendor", [](auto& d) { d.vendorId = 0x1234; }, false},
      {"three endpoints", [](auto& d) { d.endpoints = 3; }, false},
      {"one endpoint", [](auto& d) { d.endpoints = 1; }, false},
      {"the debug bridge's protocol", [](auto& d) { d.interfaceProtocol = 0x01; }, false},
      {"another subclass", [](auto& d) { d.interfaceSubClass = 0x43; }, false},
      {"another class", [](auto& d) { d.interfaceClass = 0x08; }, false},
      {"unreadable descriptors", [](auto& d) { d.descriptorsFail = true; }, false},
  };
  // A fresh device, bus and backend per case, so no case can find another case's interface.
  for (const Case& c : cases) {
    fbdevice::Device device;
    usbapi::SimBackend bus;
    usbapi::ScopedBackend use(bus);
    usbapi::SimInterfaceDesc desc;
    c.change(desc);
    std::string name = fbdevice::PlugIn(bus, device, desc);
    EXPECT_EQ(Arm11HasDevice(nullptr, Record), c.taken) << c.what;
    // This holds for refused interfaces too: one opened only to be inspected is closed again.
    EXPECT_EQ(bus.Opens(name), bus.Closes(name)) << c.what;
    EXPECT_EQ(usbapi::OpenHandleCount(), 0u) << c.what;
  }
}

TEST(QuarrinDevice, ResetRebootsTheFirstMatchingDevice) {
  fbdevice::Device adb, first, second;
  usbapi::SimBackend bus;
  usbapi::ScopedBackend use(bus);
  usbapi::SimInterfaceDesc adbDesc;
  // Protocol 0x01 is one the match rules refuse, so the search passes over this interface before
  // reaching first.
  adbDesc.interfaceProtocol = 0x01;
  std::string adbName = fbdevice::PlugIn(bus, adb, adbDesc);
  std::string firstName = fbdevice::PlugIn(bus, first);
  std::string secondName = fbdevice::PlugIn(bus, second);

  // Lines() is a shared recorder, so clearing it leaves only this reset's lines.
  Lines().clear();
  EXPECT_TRUE(Arm11Reset(nullptr, Record));
  // The reboot line is finished by a bare "\n" instead of OKAY.
  EXPECT_EQ(Lines(), (std::vector<LogLine>{{2, "rebooting... "}, {2, "\n"}}));
  EXPECT_EQ(first.Commands(), std::vector<std::string>{"reboot"});
  EXPECT_TRUE(second.Commands().empty());
  EXPECT_TRUE(adb.Commands().empty());
  EXPECT_EQ(bus.Opens(secondName), 0) << "the search ends at the first match";
  for (const std::string& n : {adbName, firstName}) EXPECT_EQ(bus.Opens(n), bus.Closes(n)) << n;

  // The rebooted device has left; the second one answers the next reset.
  EXPECT_TRUE(Arm11Reset(nullptr, Record));
  // The second reset skips first, which has left the bus, and reboots second.
  EXPECT_EQ(second.Commands(), std::vector<std::string>{"reboot"});
  Lines().clear();
  // With both devices gone, the reset returns false after a single error line.
  EXPECT_FALSE(Arm11Reset(nullptr, Record));
  EXPECT_EQ(Lines(), (std::vector<LogLine>{{0, "No Lumora Device!"}}));
  EXPECT_EQ(usbapi::OpenHandleCount(), 0u);
}

}  // namespace
