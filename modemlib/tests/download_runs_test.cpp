// The modem-side download end to end: the record as Vantorel fills it, the
// phone found in diagnostic or download mode, the set streamed by Mirrow, the
// NV items backed up and written back, and the exact messages with the texts
// the getters gave for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "modemlib/tests/modem_fixture.h"
#include "platform/porttable.h"

namespace modemtest {
namespace {

using phonesim::Mode;
using workertest::Cat;
using workertest::Steps;

// What Mirrow shows for the set.
Lines MirrowSteps() {
  // The ram loader, then the partition table, then each typed file of kSetFiles in table order,
  // then the restart wait. The config image is the 120-byte file under cfg_data/K9F1G08, matching
  // the phone's flash name. AmssImg at 9000 bytes gives four lines: 0x0/0x0, 0x1000/0x2328,
  // 0x2000/0x2328, 0x2328/0x2328.
  return Cat({Steps("Downloading ram(0x%x/0x%x)...", 2500, 1017),
              {"STATUS:Running ram...", "STATUS:Downloading Partition Table file(0x1/0x1)..."},
              ModemRuns::ImageSteps("PblImg", 1500), ModemRuns::ImageSteps("QcsblCfgDataImg", 120),
              ModemRuns::ImageSteps("QcsblImg", 5000), ModemRuns::ImageSteps("OemsblImg", 3000),
              ModemRuns::ImageSteps("AmssImg", 9000), ModemRuns::ImageSteps("AppsImg", 4096),
              ModemRuns::ImageSteps("AppsBootImg", 2500), {"STATUS:Wait the phone to restart..."}});
}

std::vector<std::string> BackupFiles(const std::string& appDir) {
  std::vector<std::string> found;
  // Paths are made relative to the program folder so callers can check for a "Backup/<product>/"
  // prefix.
  for (const auto& e : std::filesystem::recursive_directory_iterator(appDir + "/Backup")) {
    if (e.is_regular_file()) found.push_back(std::filesystem::relative(e.path(), appDir).string());
  }
  return found;
}

class DownloadRuns : public ModemRuns {
 public:
  // The set as the phone received it.
  void ExpectSetStreamed(Bench& b) {
    // The simulator's model is read under its lock. The partition table must match Pattern(300,
    // 21), since partition.mbn is the first file WriteSet seeds, with seed 21. Every file with a
    // nonzero type must arrive as one assembled image equal to its bytes on disk.
    auto lock = b.sim->Lock();
    const auto& d = b.sim->Model().download;
    EXPECT_EQ(d.partitionTable, workertest::Bytes(Pattern(300, 21)));
    for (const SetFile& f : kSetFiles) {
      if (f.type == 0) continue;
      const phonesim::StreamedImage* image = d.ImageOfType(f.type);
      ASSERT_NE(image, nullptr) << f.name;
      std::string bytes;
      testsupport::ReadFile(set.at(f.name), bytes);
      EXPECT_EQ(image->Assembled(), workertest::Bytes(bytes)) << f.name;
    }
  }
};

// A phone in diagnostic mode with ESN, RF and maker's backups chosen. It is identified, its items
// are read, it is switched and streamed, then it is brought offline, its items are written back
// and it is restarted.
TEST_F(DownloadRuns, DiagnosticPhoneIsBackedUpSwitchedWithoutOfflineFlashedByMirrowAndRestored) {
  LinkPlugins({"Mirrow"});
  Bench& b = AddPhone(7, Mode::Diag, MultiPhone);
  DownloadParamArm9 p = Record(WriteSet());
  p.backupESN = 1;
  p.backupRF = 1;
  p.backupORVONV = 1;
  dl.InitParam(p);
  EXPECT_EQ(dl.Download(), 1);

  // The version read is the probe in diagnostic mode.
  const Lines found = {"GETVERSION:VX100A07", "STATUS:Found phone!", "GETESNMEID:a1000012345678", "GETVERSION:VX100A07",
                       "GETTYPE:M6085"};
  // After the stream the phone is read again; only then come the offline step and the restore,
  // then the restart wait with two version reads.
  EXPECT_EQ(log.Lines(),
            Cat({{"START", "STATUS:Detecting phone..."}, found,
                 {"STATUS:Backupping NV(NV_MEID)...", "STATUS:Backupping NV(RF_CAL_VERSION)...",
                  "STATUS:Backupping NV(RF_TX_GAIN)...", "STATUS:Backupping NV(RF_RX_OFFSET)...",
                  "STATUS:Backupping NV(ORVO_PRODUCT_FLAG)...", "STATUS:Switch to download..."},
                 MirrowSteps(),
                 {"GETVERSION:VX100A07", "STATUS:Wait for initializing...", "STATUS:Change to offline mode...",
                  "STATUS:Restoring NV(RF_CAL_VERSION)...", "STATUS:Restoring NV(RF_TX_GAIN)...",
                  "STATUS:Restoring NV(RF_RX_OFFSET)...", "STATUS:Restoring NV(ORVO_PRODUCT_FLAG)...",
                  "STATUS:Wait the phone to restart...", "GETVERSION:VX100A07", "GETVERSION:VX100A07",
                  "SUCCESS:Download successfully!", "END"}}));
  // Every post carries the phone's port number, 7, as its wParam.
  for (const Posted& m : log.All()) EXPECT_EQ(m.wParam, 7u);
  const auto progress = log.Progress();
  ASSERT_FALSE(progress.empty());
  // Progress never goes backwards and stops short of 100; the final state is carried by SUCCESS
  // alone.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LE(progress.back(), 99);
  EXPECT_EQ(dl.GetDownloadMessage(), "Download successfully!");
  EXPECT_EQ(dl.GetProduct(), "M6085");
  EXPECT_EQ(dl.GetESNMEID(), "a1000012345678");

  ExpectSetStreamed(b);
  const auto backups = BackupFiles(appDir.Path());
  ASSERT_EQ(backups.size(), 1u);
  // rfind with position 0 tests for a prefix. The backup folder takes its name from the product
  // read, M6085.
  EXPECT_EQ(backups[0].rfind("Backup/M6085/", 0), 0u) << backups[0];
  auto lock = b.sim->Lock();
  const auto& m = b.sim->Model();
  // Never taken offline before the switch: one downloader switch, and the
  // one offline step is the restore's.
  EXPECT_EQ(m.diag.downloaderSwitches, 1);
  // Each item, the identity item 1943 included, ends up holding its value from before the run and
  // is written exactly once.
  for (auto [id, value] : {std::pair<int, std::uint64_t>{1943, 0xA1000012345678}, {20001, 0x1101}, {20002, 0x1102},
                           {20003, 0x1103}, {20050, 0x5A}}) {
    const auto& cell = m.diag.nv.at(static_cast<std::uint16_t>(id));
    EXPECT_EQ(cell.data, workertest::Cell(value).data) << id;
    EXPECT_EQ(cell.writes, 1) << id;
  }
  // A single reset: the restart after the restore.
  EXPECT_EQ(m.diag.resets, 1);
}

// A phone already in download mode is never identified in diagnostic mode. It posts no version,
// ESN or type, and the chosen backups are skipped. No file is saved and item 20001 is never
// written.
TEST_F(DownloadRuns, PhoneInDownloadModeIsFlashedWithoutBackupRestoreOrReread) {
  LinkPlugins({"Mirrow"});
  Bench& b = AddPhone(7, Mode::BootRom, MultiPhone);
  DownloadParamArm9 p = Record(WriteSet());
  p.backupESN = 1;
  p.backupRF = 1;
  dl.InitParam(p);
  EXPECT_EQ(dl.Download(), 1);
  EXPECT_EQ(log.Lines(), Cat({{"START", "STATUS:Detecting phone...", "STATUS:Found phone!"}, MirrowSteps(),
                              {"SUCCESS:Download successfully!", "END"}}));
  ExpectSetStreamed(b);
  EXPECT_TRUE(BackupFiles(appDir.Path()).empty());
  auto lock = b.sim->Lock();
  EXPECT_EQ(b.sim->Model().diag.nv.at(20001).writes, 0);
}

// Both runs use the same record on the same CArm9Download, to show that a finished run leaves
// nothing behind.
TEST_F(DownloadRuns, DownloadRunsAgainWithTheSameRecord) {
  LinkPlugins({"Mirrow"});
  Bench& b = AddPhone(7, Mode::Diag, MultiPhone);
  dl.InitParam(Record(WriteSet()));
  ASSERT_EQ(dl.Download(), 1);
  const Lines first = log.Lines();
  log.Clear();
  {
    auto lock = b.sim->Lock();
    // The stream state is cleared and MultiPhone applied again, so the phone takes a second stream
    // as it did the first.
    b.sim->Model().download = phonesim::DownloadState{};
    MultiPhone(b.sim->Model());
  }
  EXPECT_EQ(dl.Download(), 1);
  // The second run posts exactly the same sequence as the first.
  EXPECT_EQ(log.Lines(), first);
  // With a zero wait, the result of the run that just ended is 1.
  EXPECT_EQ(dl.WaitAndGetResult(0), 1u);
  ExpectSetStreamed(b);
}

// Phone: a simulated phone answers on COM7. Silent: COM7 leads to a pseudo-terminal that no one
// answers. Missing: COM7 has no entry in the port table.
enum class Com7 { Phone, Silent, Missing };

struct FailCase {
  const char* name;
  bool makeSet;  // the set's folder exists
  Com7 port;
  Lines lines;
  // Null when the case changes nothing beyond MultiPhone.
  void (*phone)(phonesim::PhoneModel&) = nullptr;     // after MultiPhone
  void (*prepare)(ModemRuns&, DownloadParamArm9&) = nullptr;
};

// Lets gtest print a case by its name.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

// A phone of no identity: ESN 0 and no MEID.
void NoIdentity(phonesim::PhoneModel& m) {
  // With ESN 0, no MEID feature and no item 1943, the identity reads as "0x00000000" and the ESN
  // backup cannot keep it.
  m.diag.esn = 0;
  m.diag.meidFeature = false;
  m.diag.nv.erase(1943);
}

void BackupEsn(ModemRuns&, DownloadParamArm9& p) { p.backupESN = 1; }

void BackupRfWithoutItsList(ModemRuns& run, DownloadParamArm9& p) {
  p.backupRF = 1;
  // Removes the RF item list from the program folder, so loading it fails before any item is read.
  std::filesystem::remove(run.appDir / "NV Decoder.ovd");
}

// The maker's list is there: the run must not go on with it alone.
void BackupRfWithoutItsListAndOrvo(ModemRuns& run, DownloadParamArm9& p) {
  BackupRfWithoutItsList(run, p);
  // The maker's list is still in place, yet the run must stop at the missing RF list.
  p.backupORVONV = 1;
}

// The opening posts of a run that finds the phone in diagnostic mode; the failures after
// identification append to it.
const Lines kFoundInDiag = {"START",         "STATUS:Detecting phone...", "GETVERSION:VX100A07", "STATUS:Found phone!",
                            "GETESNMEID:a1000012345678", "GETVERSION:VX100A07", "GETTYPE:M6085"};

class FailedDownloads : public DownloadRuns, public ::testing::WithParamInterface<FailCase> {
 public:
  // The slave end is linked as COM7, and the master end never replies.
  testsupport::PtyPair silent;
};

TEST_P(FailedDownloads, EndWithTheErrorAndEnd) {
  const FailCase& c = GetParam();
  LinkPlugins({"Mirrow"});
  if (c.port == Com7::Phone) {
    AddPhone(7, Mode::Diag, [&c](phonesim::PhoneModel& m) {
      MultiPhone(m);
      if (c.phone) c.phone(m);
    });
  }
  if (c.port == Com7::Silent) {
    // The port table maps COM7 to the silent terminal, so opening succeeds but no probe gets an
    // answer.
    plat::PortTable(ports.Path()).Link("COM7", silent.SlavePath());
    UseShortWaits();  // a silent phone costs every probe its whole wait
  }
  // Without a set, the folder is one that was never written, so the path check fails after the
  // phone is found.
  DownloadParamArm9 record = Record(c.makeSet ? WriteSet() : files / "absent/");
  if (c.prepare) c.prepare(*this, record);
  dl.InitParam(record);
  EXPECT_EQ(dl.Download(), 0);
  EXPECT_EQ(log.Lines(), c.lines);
  EXPECT_EQ(dl.WaitAndGetResult(0), 0u);
  // With no simulated phone, there is no bench to inspect, and benches.back() would not refer to
  // this case's phone.
  if (c.port != Com7::Phone) return;
  // Nothing was switched or flashed.
  auto lock = benches.back().sim->Lock();
  const auto& m = benches.back().sim->Model();
  EXPECT_EQ(m.diag.downloaderSwitches, 0);
  EXPECT_EQ(m.download.partitionTables, 0);
  EXPECT_TRUE(m.download.streamErases.empty());
  EXPECT_TRUE(m.download.images.empty());
}

// NoPhone fails after detection starts. NoSetFolder fails after identification. EsnOfZero and the
// two list cases fail at the backup and name what they could not keep. NoPort fails before any
// detection status.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedDownloads,
    ::testing::Values(
        FailCase{"NoPhone", true, Com7::Silent,
                 {"START", "STATUS:Detecting phone...", "ERROR:Can not find phone!", "END"}},
        FailCase{"NoSetFolder", false, Com7::Phone, Cat({kFoundInDiag, {"ERROR:Please select file path!", "END"}})},
        // An ESN of 0 is not kept, and the backup says so.
        FailCase{"EsnOfZero",
                 true,
                 Com7::Phone,
                 {"START", "STATUS:Detecting phone...", "GETVERSION:VX100A07", "STATUS:Found phone!",
                  "GETESNMEID:0x00000000", "GETVERSION:VX100A07", "GETTYPE:M6085", "ERROR:Backup NV(NV_ESN) fail!",
                  "END"},
                 NoIdentity, BackupEsn},
        FailCase{"ItemListMissing", true, Com7::Phone,
                 Cat({kFoundInDiag, {"ERROR:Backup NV(NV Decoder.ovd) fail!", "END"}}), nullptr,
                 BackupRfWithoutItsList},
        FailCase{"RfItemListMissingWithOrvoChosen", true, Com7::Phone,
                 Cat({kFoundInDiag, {"ERROR:Backup NV(NV Decoder.ovd) fail!", "END"}}), nullptr,
                 BackupRfWithoutItsListAndOrvo},
        FailCase{"NoPort", true, Com7::Missing, {"START", "ERROR:Can not open port!", "END"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace modemtest
