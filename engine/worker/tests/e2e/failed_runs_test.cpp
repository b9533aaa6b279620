// Runs that end early: no phone on the port, and a plug-in missing from the
// program folder.
#include <gtest/gtest.h>

#include "platform/porttable.h"
#include "run_fixture.h"
#include "testing/support/pty.h"

namespace workertest {
namespace {

using phonesim::Mode;

class FailedRuns : public RunFixture {};

TEST_F(FailedRuns, NoPhoneEndsWithNoPhone) {
  testsupport::PtyPair silent;
  plat::PortTable(ports.Path()).Link("COM9", silent.SlavePath());
  UseShortWaits();
  Bench& b = benches.emplace_back();
  MakeWorker(b, "COM9", Params("", ""), NvParam{});
  RunToEnd(b);
  EXPECT_EQ(b.log->Lines(), (Lines{"START", "STATUS:Detecting phone...", "NOPHONE", "END"}));
}


TEST_F(FailedRuns, AMissingPluginEndsTheRunWithLoadDllFail) {
  // No plug-in in the program folder.
  Bench& b = AddPhone(7, Mode::Diag, Phone(47, 0xA1000012345678, 0x1100, "X100"));
  MakeWorker(b, "COM7", Params(File("main.bin", Pattern(1000, 9)), ""), NvParam{});
  RunToEnd(b);
  Lines lines = b.log->Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"STATUS:Switch to download...", "ERROR:Load dll fail!", "END"}));
  auto lock = b.sim->Lock();
  EXPECT_TRUE(b.sim->Model().download.nor.Programs().empty());
}


}  // namespace
}  // namespace workertest
