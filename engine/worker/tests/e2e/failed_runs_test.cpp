// Runs that end early: no phone on the port, a plug-in missing from the
// program folder, a restore that fails; and what such a run leaves to the
// next run of its row.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "engine/common/nvfile.h"
#include "platform/porttable.h"
#include "run_fixture.h"
#include "testing/phonesim/diag_side.h"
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
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));
  EXPECT_EQ(b.log->Lines(), (Lines{"START", "STATUS:Detecting phone...", "NOPHONE", "END"}));
}


TEST_F(FailedRuns, AMissingPluginEndsTheRunWithLoadDllFail) {
  // No plug-in in the program folder.
  Bench& b = AddPhone(7, Mode::Diag, Phone(47, 0xA1000012345678, 0x1100, "X100"));
  MakeWorker(b, "COM7", Params(File("main.bin", Pattern(1000, 9)), ""), NvParam{});
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));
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
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));
  // The file system part of the flash: 8 MiB less the phone's 2 MiB ISO area.
  Lines lines = b.log->Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"STATUS:Erasing EFS(0x0/0x600000)...", "ERROR:Erase EFS fail!(0x0/0x600000)", "END"}));
  EXPECT_EQ(b.worker->GetStatusText(), "Erase EFS fail!(0x0/0x600000)");
  auto lock = b.sim->Lock();
  EXPECT_TRUE(b.sim->Model().download.nor.Programs().empty());
}

// The RF items backed up before a NOR download, from a phone that answers
// their reads in a given way. A backup that holds none of them, because the
// phone refused every read, must not let the run go on to switch and erase
// the phone; items the phone answers as not held are left out, and the run
// goes on.
struct BackupReadCase {
  const char* name;
  bool refuseReads;               // every NV read is refused
  std::uint16_t status;           // what each answered read says of its item
  Lines tail;                     // the run's last messages
  bool flashed;
};

void PrintTo(const BackupReadCase& c, std::ostream* os) { *os << c.name; }

class BackupReads : public RunFixture, public ::testing::WithParamInterface<BackupReadCase> {};

TEST_P(BackupReads, DecideWhetherThePhoneIsFlashed) {
  const BackupReadCase& c = GetParam();
  LinkPlugins({"Lathen"});
  Bench& b = AddPhone(7, Mode::Diag, [&c](phonesim::PhoneModel& m) {
    Phone(47, 0xA1000012345678, 0x1100, "X100")(m);
    for (auto& [id, cell] : m.diag.nv) cell.readStatus = c.status;
  });
  if (c.refuseReads) {
    phonesim::Fault refuse;
    refuse.code = 0x26;  // NV read
    refuse.times = 0;
    refuse.kind = phonesim::FaultKind::ErrorReply;
    refuse.reply = {0x14, 0x26};
    b.sim->AddFault(refuse);
  }
  NvParam nv;
  nv.backupRF = 1;
  const std::string main = Pattern(40000, 4);
  MakeWorker(b, "COM7", Params(File("main.bin", main), ""), nv);
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));
  const Lines lines = b.log->Lines();
  ASSERT_GE(lines.size(), c.tail.size());
  EXPECT_EQ(Lines(lines.end() - static_cast<std::ptrdiff_t>(c.tail.size()), lines.end()), c.tail);
  auto lock = b.sim->Lock();
  const auto& m = b.sim->Model();
  EXPECT_EQ(m.diag.downloaderSwitches, c.flashed ? 1 : 0);
  if (c.flashed) {
    EXPECT_EQ(m.download.nor.Read(0x20000, main.size()), Bytes(main));
  } else {
    EXPECT_TRUE(m.download.nor.Erases().empty());
    EXPECT_TRUE(m.download.nor.Programs().empty());
  }
  for (auto [id, cell] : m.diag.nv) EXPECT_EQ(cell.writes, 0) << id;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupReads,
    ::testing::Values(
        BackupReadCase{"EveryReadRefused",
                       true,
                       phonesim::kNvDone,
                       {"STATUS:Backupping NV(RF_CAL_VERSION)...", "STATUS:Backupping NV(RF_TX_GAIN)...",
                        "STATUS:Backupping NV(RF_RX_OFFSET)...", "ERROR:Backup NV(RF_RX_OFFSET) fail!", "END"},
                       false},
        BackupReadCase{"EveryItemInactive", false, phonesim::kNvInactive, {"SUCCESS:VX100A07", "END"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The worker of a row serves one phone after the other: nothing the first
// phone told it may be taken for the second's, not even where the second
// gives less (no MEID support in its short feature table).
TEST_F(FailedRuns, ANewRunStartsWithoutThePreviousPhonesIdentity) {
  Bench& first = AddPhone(7, Mode::Diag, Phone(47, 0xA1000012345678, 0x1100, "X100"));
  MakeWorker(first, "COM7", Params(File("main.bin", Pattern(1000, 9)), ""), NvParam{});
  ASSERT_NO_FATAL_FAILURE(RunToEnd(first));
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
  ASSERT_NO_FATAL_FAILURE(RunToEnd(first));
  Lines lines = first.log->Lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(Lines(lines.begin() + 3, lines.begin() + 6),
            (Lines{"GETESNMEID:0x0000BBBB", "GETVERSION:VX100A07", "GETTYPE:B200"}));
  EXPECT_EQ(first.worker->GetESNMEID(), "0x0000BBBB");
  (void)second;
}

// The standard diagnostic side, doing something once when the phone is back
// from its first restart: before it answers the first request the host sends
// it then, so that the host has already reached it again.
class OnReturnFromFirstRestart : public phonesim::DiagSide {
 public:
  explicit OnReturnFromFirstRestart(std::function<void()> hook) : hook_(std::move(hook)) {}
  void OnRestart(phonesim::PhoneModel& model) override {
    phonesim::DiagSide::OnRestart(model);
    restarted_ = true;
  }
  void Handle(const phonesim::Bytes& request, phonesim::Context& context) override {
    if (restarted_ && hook_) std::exchange(hook_, nullptr)();
    phonesim::DiagSide::Handle(request, context);
  }

 private:
  bool restarted_ = false;
  std::function<void()> hook_;
};

// A run that fails after it loaded its backup leaves nothing of that phone
// to the row's next run: its backup held an MEID the phone does not take,
// and the next phone, run without NV options, succeeds plainly.
TEST_F(FailedRuns, ARunThatFailsAfterLoadingItsBackupLeavesNoMeidVerdictBehind) {
  LinkPlugins({"Lathen"});
  // When the phone is back after the flash, its backup is replaced by one
  // that holds an MEID.
  auto backupWithMeid = [this] {
    for (const auto& e : std::filesystem::recursive_directory_iterator(appDir / "Backup")) {
      if (!e.is_regular_file()) continue;
      CNVFile nv;
      nv.SetItem(1943, Cell(0xA1000012345678).data.data());
      nv.SetItem(20001, Cell(0x1101).data.data());
      EXPECT_TRUE(nv.SaveBackup(e.path().string()));
    }
  };
  Bench& b = AddPhone(
      7, Mode::Diag,
      [](phonesim::PhoneModel& m) {
        Phone(47, 0, 0x1100, "X100")(m);
        m.diag.meidFeature = false;
        m.diag.nv.erase(1943);
        m.diag.nv[20001].writeStatus = phonesim::kNvReadOnly;
      },
      50, true, std::make_shared<OnReturnFromFirstRestart>(backupWithMeid));
  NvParam nv;
  nv.backupESN = 1;
  nv.backupRF = 1;
  MakeWorker(b, "COM7", Params(File("main.bin", Pattern(1000, 9)), ""), nv);
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));
  Lines lines = b.log->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"ERROR:Restore RF_CAL_VERSION(20001) fail!", "END"}));

  b.log->Clear();
  b.Normal().SetNVOptions(NvParam{});
  b.Normal().SetParams(Params(File("main.bin", Pattern(1000, 9)), ""));
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));
  lines = b.log->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"SUCCESS:VX100A07", "END"}));
}

}  // namespace
}  // namespace workertest
