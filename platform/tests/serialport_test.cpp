/*
 * Tests serial ports addressed by COM names. Each name is resolved through a PortTable that links
 * it to a device path, here the slave side of a pseudo-terminal whose master side the test drives
 * through PtyPair. The tests cover raw transfer both ways, exclusive opening, lookup at each open,
 * line rates, time-outs that never end early, a stop event that wins over ready input, hang-up and
 * purging. The fixture points the port-table variable at its temporary folder, builds the table
 * there and links COM7 in SetUp.
 */
#include "platform/serialport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/event.h"
#include "platform/porttable.h"
#include "platform/timing.h"
#include "testing/support/pty.h"
#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;

class SerialPortTest : public ::testing::Test {
 protected:
  // SetUp runs after every member is built, so the pty already exists when its slave path is
  // linked.
  void SetUp() override { table.Link("COM7", pty.SlavePath()); }

  testsupport::TempDir dir;
  // Set before any OpenSerialPort call, so names are looked up in the folder this fixture's table
  // writes to.
  testsupport::ScopedEnv portDir{"PARVO_PORT_DIR", dir.Path()};
  plat::PortTable table{dir.Path()};
  testsupport::PtyPair pty;
};

TEST_F(SerialPortTest, OpensByComNameAndCarriesBytesBothWays) {
  HANDLE port = plat::OpenSerialPort("COM7");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  const std::string out("\x7e\x06\x4e\x95\x7e\r\n", 7);  // raw: nothing translated
  // The write has a 3000 ms time-out and no stop event, and the master side must then receive
  // exactly the same 7 bytes.
  EXPECT_EQ(plat::WritePort(port, out.data(), out.size(), 3000, nullptr), plat::IoResult::Ok);
  EXPECT_EQ(pty.Receive(1000, out.size()), out);

  pty.Send(std::string("\x7e\x02\x6a\xd3\x7e\r", 6));
  // WaitPortInput only reports that input is there; the short sleep lets all six bytes arrive
  // before they are counted.
  EXPECT_EQ(plat::WaitPortInput(port, 3000, nullptr), plat::IoResult::Ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(plat::PortQueuedBytes(port), 6);
  char buf[16];
  EXPECT_EQ(plat::ReadPort(port, buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), std::string("\x7e\x02\x6a\xd3\x7e\r", 6));
  EXPECT_EQ(plat::ReadPort(port, buf, sizeof buf), 0);  // nothing queued, no wait
  plat::CloseHandle(port);
}

TEST_F(SerialPortTest, ABusyPortFailsToOpenUntilClosed) {
  // Names match in any letter case, and while this handle is open a second open is refused with
  // Busy.
  HANDLE first = plat::OpenSerialPort("com7");
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  plat::PortOpenError error;
  EXPECT_EQ(plat::OpenSerialPort("COM7", &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, plat::PortOpenError::Busy);
  plat::CloseHandle(first);
  HANDLE again = plat::OpenSerialPort("COM7");
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  plat::CloseHandle(again);
}

TEST_F(SerialPortTest, UnknownNamesAreNotFound) {
  plat::PortOpenError error;
  EXPECT_EQ(plat::OpenSerialPort("COM8", &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, plat::PortOpenError::NotFound);
  // A name that is not a COM name also gives NotFound.
  EXPECT_EQ(plat::OpenSerialPort("LPT1", &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, plat::PortOpenError::NotFound);
}

TEST_F(SerialPortTest, ARenamedPortIsFoundAtTheNextOpen) {
  testsupport::PtyPair other;
  // COM7 is relinked before the open, so the name is resolved when the port is opened: bytes reach
  // the new device, and the old one gets nothing within 50 ms.
  table.Link("COM7", other.SlavePath());
  HANDLE port = plat::OpenSerialPort("COM7");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  plat::WritePort(port, "x", 1, 3000, nullptr);
  EXPECT_EQ(other.Receive(1000, 1), "x");
  EXPECT_EQ(pty.Receive(50), "");
  plat::CloseHandle(port);
}

TEST_F(SerialPortTest, TakesAnyLineRate) {
  HANDLE port = plat::OpenSerialPort("COM7");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  for (DWORD rate : {115200u, 460800u, 1843200u, 921600u}) {
    // Each rate must read back exactly, whatever the order of the rates, and afterwards
    // SetPortBaud changes the rate alone.
    EXPECT_TRUE(plat::SetPortLine(port, rate, 8, 0));
    EXPECT_EQ(plat::GetPortBaud(port), rate);
  }
  EXPECT_TRUE(plat::SetPortBaud(port, 230400));
  EXPECT_EQ(plat::GetPortBaud(port), 230400u);
  plat::CloseHandle(port);
}

// A wait for input that never comes, and a write into a line that nobody
// reads, each last at least their time-out, however short.
TEST_F(SerialPortTest, WaitsTimeOutNoSoonerThanAsked) {
  // Pauses and I/O time-outs are unscaled and the floor is zero, so a 1 ms time-out stays 1 ms;
  // ScopedTiming installs this clock for the test's scope.
  plat::RealClock unscaled(1.0, 1.0, 0);
  plat::ScopedTiming use(unscaled);
  HANDLE port = plat::OpenSerialPort("COM7");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  const std::string flood(1 << 20, 'x');  // more than the line holds
  struct Case {
    bool write;
    DWORD ms;
  } cases[] = {{false, 100}, {false, 5}, {false, 1}, {true, 5}, {true, 1}};
  for (const Case& c : cases) {
    auto start = Clock::now();
    plat::IoResult r = c.write ? plat::WritePort(port, flood.data(), flood.size(), c.ms, nullptr)
                               : plat::WaitPortInput(port, c.ms, nullptr);
    EXPECT_EQ(r, plat::IoResult::Timeout) << c.write << " " << c.ms;
    // Only a lower bound is checked; how much later the call returns is not tested.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(c.ms)) << c.write << " " << c.ms;
  }
  plat::CloseHandle(port);
}

TEST_F(SerialPortTest, AStopDuringA3000msWaitEndsItAtOnce) {
  HANDLE port = plat::OpenSerialPort("COM7");
  HANDLE stop = plat::CreateEvent();
  std::thread t([stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    plat::SetEvent(stop);
  });
  auto start = Clock::now();
  // The stop arrives after about 30 ms, so returning within 1500 ms shows the 3000 ms wait did not
  // run out.
  EXPECT_EQ(plat::WaitPortInput(port, 3000, stop), plat::IoResult::Stopped);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
  t.join();
  // The stop wins over input that is also ready.
  pty.Send("y");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // CreateEvent gives a manual-reset event, so the stop stays set for these later calls, and a
  // write is stopped the same way.
  EXPECT_EQ(plat::WaitPortInput(port, 3000, stop), plat::IoResult::Stopped);
  EXPECT_EQ(plat::WritePort(port, "z", 1, 3000, stop), plat::IoResult::Stopped);
  plat::CloseHandle(stop);
  plat::CloseHandle(port);
}

TEST_F(SerialPortTest, AHangUpFailsTheWaitAtOnce) {
  HANDLE port = plat::OpenSerialPort("COM7");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  pty.HangUp();
  auto start = Clock::now();
  // After the master side hangs up, the wait fails instead of running to 3000 ms, and ReadPort
  // returns -1 rather than 0.
  EXPECT_EQ(plat::WaitPortInput(port, 3000, nullptr), plat::IoResult::Failed);
  char buf[4];
  EXPECT_EQ(plat::ReadPort(port, buf, sizeof buf), -1);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
  plat::CloseHandle(port);
}

TEST_F(SerialPortTest, PurgeDropsUnreadInput) {
  HANDLE port = plat::OpenSerialPort("COM7");
  pty.Send("stale");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The 30 ms sleep lets the bytes reach the queue first, so the purge has something to drop.
  EXPECT_TRUE(plat::PurgePort(port));
  EXPECT_EQ(plat::PortQueuedBytes(port), 0);
  plat::CloseHandle(port);
}

TEST(PortTable, AssignsTheLowestFreeNumberAndKeepsExistingLinks) {
  testsupport::TempDir dir;
  plat::PortTable table(dir.Path());
  // Numbers start at 1, assigning an already linked path returns its existing name, and a number
  // freed by Unlink is given out again first.
  EXPECT_EQ(table.Assign("/dev/serial/by-path/a"), "COM1");
  EXPECT_EQ(table.Assign("/dev/serial/by-path/b"), "COM2");
  EXPECT_EQ(table.Assign("/dev/serial/by-path/a"), "COM1");
  EXPECT_TRUE(table.Unlink("COM1"));
  EXPECT_EQ(table.Assign("/dev/serial/by-path/c"), "COM1");
  // Resolve matches in any letter case and returns an empty string for an unlinked or malformed
  // name.
  EXPECT_EQ(table.Resolve("com2"), "/dev/serial/by-path/b");
  EXPECT_EQ(table.Resolve("COM9"), "");
  EXPECT_EQ(table.Resolve("COMX"), "");
  // Here List holds COM1 first and COM2 second.
  auto list = table.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].first, "COM1");
  EXPECT_EQ(list[1].second, "/dev/serial/by-path/b");
}

TEST(PortTable, ComNumbers) {
  // ComNumber accepts any letter case and returns -1 for a missing number, zero, trailing
  // characters or another prefix.
  EXPECT_EQ(plat::ComNumber("COM12"), 12);
  EXPECT_EQ(plat::ComNumber("com3"), 3);
  EXPECT_EQ(plat::ComNumber("COM"), -1);
  EXPECT_EQ(plat::ComNumber("COM0"), -1);
  EXPECT_EQ(plat::ComNumber("COM1x"), -1);
  EXPECT_EQ(plat::ComNumber("LPT1"), -1);
}

}  // namespace
