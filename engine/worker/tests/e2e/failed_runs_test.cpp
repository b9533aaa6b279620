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

// The file system area of a 16 MiB NOR phone that refuses to be erased: the
// run ends with the plug-in's error, which stays the row's text.
TEST_F(FailedRuns, AnEfsEraseThePhoneRefusesEndsTheRunWithItsError) {
  LinkPlugins({"Lathen"});
  Bench& b = AddPhone(7, Mode::Diag, [](phonesim::PhoneModel& m) {
    Phone(47, 0xA1000012345678, 0x1100, "X100")(m);
    m.download.bbinfo[2] = 0x1000000;
  });
  phonesim::Fault refuse;
  refuse.mode = Mode::RamLoader;
  refuse.code = 0x93;  // the file system erase
  refuse.times = 0;
  refuse.kind = phonesim::FaultKind::ErrorReply;
  refuse.reply = {0x03};
  b.sim->AddFault(refuse);
  DownloadParam p = Params(File("main.bin", Pattern(1000, 9)), "");
  p.eraseEFS = 1;
  MakeWorker(b, "COM7", p, NvParam{});
  RunToEnd(b);
  // The file system part of the flash: 8 MiB less the phone's 2 MiB ISO area.
  Lines lines = b.log->Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"STATUS:Erasing EFS(0x0/0x600000)...", "ERROR:Erase EFS fail!(0x0/0x600000)", "END"}));
  EXPECT_EQ(b.worker->GetStatusText(), "Erase EFS fail!(0x0/0x600000)");
  auto lock = b.sim->Lock();
  EXPECT_TRUE(b.sim->Model().download.nor.Programs().empty());
}

// The worker of a row serves one phone after the other: nothing the first
// phone told it may be taken for the second's, not even where the second
// gives less (no MEID support in its short feature table).
TEST_F(FailedRuns, ANewRunStartsWithoutThePreviousPhonesIdentity) {
  Bench& first = AddPhone(7, Mode::Diag, Phone(47, 0xA1000012345678, 0x1100, "X100"));
  MakeWorker(first, "COM7", Params(File("main.bin", Pattern(1000, 9)), ""), NvParam{});
  RunToEnd(first);
  EXPECT_EQ(first.log->Lines()[3], "GETESNMEID:a1000012345678");
  first.sim->Stop();

  Bench& second = AddPhone(7, Mode::Diag, [](phonesim::PhoneModel& m) {
    m.diag.featureMaskSize = 50;
    m.diag.nv.clear();
    m.diag.esn = 0x0000BBBB;
    m.diag.chipCode = 47;
    m.diag.buildText = "B200";
  });
  first.log->Clear();
  first.Normal().SetParams(Params(File("main.bin", Pattern(1000, 9)), ""));
  RunToEnd(first);
  Lines lines = first.log->Lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(Lines(lines.begin() + 3, lines.begin() + 6),
            (Lines{"GETESNMEID:0x0000BBBB", "GETVERSION:VX100A07", "GETTYPE:B200"}));
  EXPECT_EQ(first.worker->GetESNMEID(), "0x0000BBBB");
  (void)second;
}

}  // namespace
}  // namespace workertest
