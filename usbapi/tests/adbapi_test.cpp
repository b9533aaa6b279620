/*
 * Tests the ADB API's C-style functions against a simulated backend held by the fixture's
 * ScopedBackend, checking enumeration order, name and descriptor queries, bulk transfers, handle
 * lifetime and the errno each failure sets. Echo plays the device by queuing each host write and
 * handing it back on a later read, while SimBackend records opens, closes and transfers so a test
 * can check what reached the device. Enumerate drains an enumeration handle into a list of device
 * names. One final test runs against the libusb backend on the machine's real bus.
 */
#include "usbapi/adbapi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "usbapi/simbackend.h"

namespace {

// A device function that echoes what the host wrote, one transfer per read.
class Echo : public usbapi::SimFunction {
 public:
  Result HostWrite(const BYTE* data, std::size_t length) override {
    queue.emplace_back(reinterpret_cast<const char*>(data), length);
    return Result::Ok;
  }
  Result HostRead(BYTE* buffer, std::size_t capacity, std::size_t* length) override {
    // An empty queue reports Timeout, which is what makes the second read in the first test fail
    // with ETIMEDOUT.
    if (queue.empty()) return Result::Timeout;
    // A read takes at most capacity bytes of the oldest write and drops the rest, so the 8-byte
    // "getvar:x" read with capacity 4 yields "getv" and leaves nothing queued.
    std::string s = queue.front().substr(0, capacity);
    queue.pop_front();
    std::memcpy(buffer, s.data(), s.size());
    *length = s.size();
    return Result::Ok;
  }
  bool Present() override { return true; }
  std::deque<std::string> queue;
};

class AdbApi : public ::testing::Test {
 protected:
  usbapi::SimBackend sim;
  // Declared after sim, so sim is built before it and destroyed after it.
  usbapi::ScopedBackend use{sim};
};

std::vector<std::string> Enumerate() {
  std::vector<std::string> names;
  ADBAPIHANDLE e = AdbEnumInterfaces(ANDROID_USB_CLASS_ID, true, true, true);
  if (!e) return names;
  alignas(AdbInterfaceInfo) char buffer[2048];
  auto* info = reinterpret_cast<AdbInterfaceInfo*>(buffer);
  for (;;) {
    // Reset on every pass because AdbNextInterface writes the size it needs back into this
    // variable.
    unsigned long size = sizeof buffer;
    if (!AdbNextInterface(e, info, &size)) break;
    names.push_back(static_cast<const char*>(info->device_name));
  }
  // The loop must end on ENOENT, the end of the list, not on any other error.
  EXPECT_EQ(errno, ENOENT);
  AdbCloseHandle(e);
  return names;
}

TEST_F(AdbApi, ListsPresentInterfacesInOrderAndOpensThemByName) {
  auto echo = std::make_shared<Echo>();
  usbapi::SimInterfaceDesc desc;
  desc.vendorId = 0x0bb4;
  desc.serial = "HT123";
  std::string first = sim.Plug(desc, echo);
  std::string second = sim.Plug({}, std::make_shared<Echo>());
  std::string gone = sim.Plug({}, std::make_shared<Echo>());
  // The unplugged interface is no longer listed, so enumeration yields only the other two, in the
  // order they were plugged.
  sim.Unplug(gone);
  EXPECT_EQ(Enumerate(), (std::vector<std::string>{first, second}));

  ADBAPIHANDLE iface = AdbCreateInterfaceByName(first.c_str());
  ASSERT_NE(iface, nullptr);
  unsigned long size = 0;
  // A null buffer with size 0 fails with ENOBUFS and reports the name length plus its terminator,
  // for example 6 for "sim:0".
  EXPECT_FALSE(AdbGetInterfaceName(iface, nullptr, &size));
  EXPECT_EQ(errno, ENOBUFS);
  ASSERT_EQ(size, first.size() + 1);
  std::string name(size, '?');
  EXPECT_TRUE(AdbGetInterfaceName(iface, name.data(), &size));
  EXPECT_STREQ(name.c_str(), first.c_str());

  char serial[256];
  size = sizeof serial;
  EXPECT_TRUE(AdbGetSerialNumber(iface, serial, &size));
  EXPECT_STREQ(serial, "HT123");
  USB_DEVICE_DESCRIPTOR dd;
  USB_INTERFACE_DESCRIPTOR id;
  ASSERT_TRUE(AdbGetUsbDeviceDescriptor(iface, &dd));
  ASSERT_TRUE(AdbGetUsbInterfaceDescriptor(iface, &id));
  EXPECT_EQ(dd.idVendor, 0x0bb4);
  EXPECT_EQ(id.bNumEndpoints, 2);
  EXPECT_EQ(id.bInterfaceSubClass, 0x42);

  ADBAPIHANDLE in = AdbOpenDefaultBulkReadEndpoint(iface);
  ADBAPIHANDLE out = AdbOpenDefaultBulkWriteEndpoint(iface);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  unsigned long moved = 0;
  EXPECT_TRUE(AdbWriteEndpointSync(out, "getvar:x", 8, &moved, 564));
  EXPECT_EQ(moved, 8u);
  char buf[64];
  EXPECT_TRUE(AdbReadEndpointSync(in, buf, 4, &moved, 1012));
  EXPECT_EQ(std::string(buf, moved), "getv");
  EXPECT_FALSE(AdbReadEndpointSync(in, buf, 64, &moved, 1012));
  EXPECT_EQ(errno, ETIMEDOUT);
  // Each endpoint moves data one way only.
  EXPECT_FALSE(AdbReadEndpointSync(out, buf, 64, &moved, 1012));
  EXPECT_EQ(errno, EBADF);

  // Three transfers reach the device: the write, the short read and the timed-out read; the read
  // on the write endpoint fails with EBADF before any transfer is made.
  auto transfers = sim.Transfers(first);
  ASSERT_EQ(transfers.size(), 3u);
  EXPECT_EQ(transfers[0].timeoutMs, 564u);
  EXPECT_FALSE(transfers[0].in);
  EXPECT_EQ(transfers[2].result, usbapi::SimFunction::Result::Timeout);

  for (ADBAPIHANDLE h : {in, out, iface}) EXPECT_TRUE(AdbCloseHandle(h));
  // The interface and both endpoint handles share one device open and one close.
  EXPECT_EQ(sim.Opens(first), 1);
  EXPECT_EQ(sim.Closes(first), 1);
  EXPECT_EQ(usbapi::OpenHandleCount(), 0u);
}

TEST_F(AdbApi, StaleHandlesAndGoneDevicesFailCleanly) {
  std::string name = sim.Plug({}, std::make_shared<Echo>());
  ADBAPIHANDLE iface = AdbCreateInterfaceByName(name.c_str());
  ADBAPIHANDLE out = AdbOpenDefaultBulkWriteEndpoint(iface);
  // The interface handle is closed while its write endpoint stays open.
  ASSERT_TRUE(AdbCloseHandle(iface));
  std::size_t stale = usbapi::StaleCloseCount();
  EXPECT_FALSE(AdbCloseHandle(iface));
  EXPECT_EQ(errno, EBADF);
  // Each close of an already closed handle adds one to the stale count.
  EXPECT_EQ(usbapi::StaleCloseCount(), stale + 1);
  USB_DEVICE_DESCRIPTOR dd;
  EXPECT_FALSE(AdbGetUsbDeviceDescriptor(iface, &dd));
  EXPECT_EQ(errno, EBADF);

  // The endpoint outlives its interface handle until the device leaves.
  unsigned long moved = 0;
  EXPECT_TRUE(AdbWriteEndpointSync(out, "x", 1, &moved, 100));
  // The endpoint still holds the device open, so no close is recorded yet.
  EXPECT_EQ(sim.Closes(name), 0);
  sim.Unplug(name);
  EXPECT_FALSE(AdbWriteEndpointSync(out, "x", 1, &moved, 100));
  EXPECT_EQ(errno, ENODEV);
  EXPECT_TRUE(AdbCloseHandle(out));
  EXPECT_EQ(sim.Closes(name), 1);

  // A name that was plugged but is now gone fails with ENODEV; a name never plugged fails with
  // ENOENT.
  EXPECT_EQ(AdbCreateInterfaceByName(name.c_str()), nullptr);
  EXPECT_EQ(errno, ENODEV);
  EXPECT_EQ(AdbCreateInterfaceByName("sim:99"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(usbapi::OpenHandleCount(), 0u);
}

// A handle number, once closed, never names another object: every handle
// opened after the close is new, and the closed one still fails.
TEST_F(AdbApi, HandleNumbersAreNeverReused) {
  std::string name = sim.Plug({}, std::make_shared<Echo>());
  ADBAPIHANDLE iface = AdbCreateInterfaceByName(name.c_str());
  ADBAPIHANDLE out = AdbOpenDefaultBulkWriteEndpoint(iface);
  ADBAPIHANDLE in = AdbOpenDefaultBulkReadEndpoint(iface);
  ASSERT_NE(iface, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(in, nullptr);
  ASSERT_TRUE(AdbCloseHandle(out));
  std::vector<ADBAPIHANDLE> seen = {iface, out, in};
  for (int i = 0; i < 3; ++i) {
    ADBAPIHANDLE again = AdbOpenDefaultBulkWriteEndpoint(iface);
    ASSERT_NE(again, nullptr);
    // The new handle must differ from every handle seen so far, including the closed one.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), again), 0) << again;
    seen.push_back(again);
    unsigned long moved = 0;
    // The closed handle still fails on every round, however many new handles are opened after it.
    EXPECT_FALSE(AdbWriteEndpointSync(out, "x", 1, &moved, 100));
    EXPECT_EQ(errno, EBADF);
    ASSERT_TRUE(AdbCloseHandle(again));
  }
  EXPECT_FALSE(AdbCloseHandle(out));
  EXPECT_EQ(errno, EBADF);
  for (ADBAPIHANDLE h : {in, iface}) EXPECT_TRUE(AdbCloseHandle(h));
  EXPECT_EQ(usbapi::OpenHandleCount(), 0u);
}

TEST_F(AdbApi, AnEntryThatDoesNotFitIsKeptForALargerBuffer) {
  std::string name = sim.Plug({}, std::make_shared<Echo>());
  ADBAPIHANDLE e = AdbEnumInterfaces(ANDROID_USB_CLASS_ID, true, true, true);
  alignas(AdbInterfaceInfo) char buffer[64];
  auto* info = reinterpret_cast<AdbInterfaceInfo*>(buffer);
  // Too small for the entry, so the call fails with ENOBUFS and writes the needed size back; the
  // entry is not consumed, and the next call with that size returns it.
  unsigned long size = 8;
  EXPECT_FALSE(AdbNextInterface(e, info, &size));
  EXPECT_EQ(errno, ENOBUFS);
  EXPECT_GT(size, 8u);
  EXPECT_TRUE(AdbNextInterface(e, info, &size));
  EXPECT_STREQ(static_cast<const char*>(info->device_name), name.c_str());
  AdbCloseHandle(e);
}

TEST(AdbApiLibusb, EnumeratesTheRealBusWithoutFailing) {
  // This machine may have no USB bus at all; the list is then simply empty.
  for (const std::string& name : usbapi::LibusbBackend().Interfaces()) EXPECT_FALSE(name.empty());
  int error = 0;
  // Opening an unknown name returns null and sets a nonzero error.
  EXPECT_EQ(usbapi::LibusbBackend().Open("no-such-interface", &error), nullptr);
  EXPECT_NE(error, 0);
}

}  // namespace
