// Opening the port with its retries and pauses, and the AT texts.
#include <gtest/gtest.h>

#include "platform/porttable.h"
#include "platform/serialport.h"
#include "testing/support/pty.h"
#include "worker_fixture.h"

namespace workertest {
namespace {

using Pauses = std::vector<DWORD>;

class PortSteps : public WorkerFixture {
 public:
  PortSteps() { plat::PortTable(ports.Path()).Link("COM12", pty.SlavePath()); }
  testsupport::PtyPair pty;
};

TEST_F(PortSteps, ABusyPortIsTriedSixTimesAfterTheReopenPauseThenFails) {
  HANDLE holder = plat::OpenSerialPort("COM12");  // someone else has the port
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  auto w = MakeWorker("COM12");
  EXPECT_EQ(w->ReopenPort(), 0);
  EXPECT_EQ(clock.Pauses(), (Pauses{7000, 500, 3000, 5500, 8000, 10500}));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ERROR:Can not open port!"}));
  EXPECT_EQ(log.All()[0].wParam, 12u);

  // Without retries the run's first open fails at once.
  clock.Clear();
  EXPECT_EQ(w->OpenPort(115200, 0, 8, 0), 0);
  EXPECT_TRUE(clock.Pauses().empty());

  // Once the port is free a retry takes it.
  plat::CloseHandle(holder);
  EXPECT_EQ(w->ReopenPort(), 1);
  EXPECT_NE(w->Port(), nullptr);
}

TEST_F(PortSteps, ThePortRunsAtFourTimesTheBaudAndClosesAgain) {
  auto w = MakeWorker("COM12");
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  EXPECT_EQ(plat::GetPortBaud(w->Port()), 460800u);
  EXPECT_EQ(w->ClosePort(), 1);
  EXPECT_EQ(w->Port(), nullptr);
  EXPECT_EQ(w->ClosePort(), 1);  // closing a closed port does nothing
}

TEST_F(PortSteps, AtTextsEndWithOneFlagByteAndTheRunsRateIsRestored) {
  auto w = MakeWorker("COM12");
  // A rate of its own, so that only the restore can bring the line to the run's.
  ASSERT_EQ(w->OpenPort(57600, 0, 8, 0), 1);
  ASSERT_EQ(plat::GetPortBaud(w->Port()), 230400u);
  EXPECT_EQ(w->SendQcdmg(), 1);
  EXPECT_EQ(pty.Receive(500, 10), std::string("AT$QCDMG\r\x7E"));
  EXPECT_EQ(clock.Pauses(), (Pauses{500}));

  // 115200 needs no change.
  w->SetBaudRate(115200);
  clock.Clear();
  EXPECT_EQ(w->RestoreBaud(), 1);
  EXPECT_EQ(pty.Receive(100), "");
  EXPECT_TRUE(clock.Pauses().empty());
  EXPECT_EQ(plat::GetPortBaud(w->Port()), 230400u);

  w->SetBaudRate(460800);
  EXPECT_EQ(w->RestoreBaud(), 1);
  EXPECT_EQ(pty.Receive(500, 15), std::string("AT+IPR=460800\r\x7E"));
  EXPECT_EQ(plat::GetPortBaud(w->Port()), 460800u);  // the rate itself, not four times it
}

}  // namespace
}  // namespace workertest
