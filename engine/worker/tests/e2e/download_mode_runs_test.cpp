// A row's worker after a phone that answered the switch to the downloader
// with "already in download mode": the row's next phone is not judged by
// that answer.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace workertest {
namespace {

using phonesim::Mode;

class DownloadModeRuns : public RunFixture {};

TEST_F(DownloadModeRuns, AnAlreadyInDownloadModeAnswerIsNotKeptForTheRowsNextPhone) {
  LinkPlugins({"Lathen", "Pellik"});
  const std::string main = Pattern(40000, 12);
  const DownloadParam params = Params(File("main.bin", main), "");  // no marker in the image

  // The first phone is found in its diagnostic mode and answers the switch
  // as a phone already in the downloader does (and is there after it).
  Bench& b = AddPhone(7, Mode::Diag, Phone(47, 0xA1000012345678, 0x1100, "X100"));
  phonesim::Fault already;
  already.code = 0x3A;
  already.kind = phonesim::FaultKind::ErrorReply;
  already.reply = {0x03};
  already.carryOut = true;
  b.sim->AddFault(already);
  MakeWorker(b, "COM7", params, NvParam{});
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));
  Lines lines = b.log->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"ERROR:The download file is not match!", "END"}));

  // The row's next phone is found in download mode, with the same image.
  b.sim->Stop();
  Bench& next = AddPhone(7, Mode::BootRom);
  b.log->Clear();
  b.Normal().SetParams(params);
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));

  // A fresh row's worker with such a phone, for comparison.
  Bench& fresh = AddPhone(8, Mode::BootRom);
  MakeWorker(fresh, "COM8", params, NvParam{});
  ASSERT_NO_FATAL_FAILURE(RunToEnd(fresh));

  lines = b.log->Lines();
  EXPECT_EQ(lines, fresh.log->Lines());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"SUCCESS", "END"}));
  auto lock = next.sim->Lock();
  EXPECT_EQ(next.sim->Model().download.nor.Read(0x20000, main.size()), Bytes(main));
}

}  // namespace
}  // namespace workertest
