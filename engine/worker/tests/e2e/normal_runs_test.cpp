// Whole runs of the normal worker against the simulated phone: the exact
// messages with the texts stored before each post, the flash afterwards,
// the backup file and the NV items.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/common/nvfile.h"
#include "platform/porttable.h"
#include "run_fixture.h"
#include "testing/support/pty.h"

namespace workertest {
namespace {

using phonesim::Mode;

// The texts of Lathen's run with the tests' loader, boot and main images.
Lines LathenSteps(unsigned boot, unsigned main) {
  // With the 4097-byte NOR loader and chunks of 4096, the ram step gives two lines, 0x0 and 0x1000
  // of 0x1001. The boot erase is one fixed 0x10000 line. The app is erased in 0x10000 steps and
  // written in 16384 steps.
  return Cat({Steps("Downloading ram(0x%x/0x%x)...", 4097, 4096),
              {"STATUS:Running ram...", "STATUS:Erasing boot(0x0/0x10000)..."},
              Steps("Downloading boot(0x%x/0x%x)...", boot, 16384),
              {"STATUS:Erasing checksum(0x0/0x10000)..."}, Steps("Erasing app(0x%x/0x%x)...", main, 0x10000),
              Steps("Downloading app(0x%x/0x%x)...", main, 16384),
              {"STATUS:Writing checksum...", "STATUS:Wait the phone to restart..."}});
}

// Every backup file under Backup, relative to the program folder.
std::vector<std::string> BackupFiles(const std::string& appDir) {
  std::vector<std::string> files;
  // The fixture makes Backup, so the iterator does not fail on a missing folder.
  for (const auto& e : std::filesystem::recursive_directory_iterator(appDir + "/Backup")) {
    if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), appDir).string());
  }
  // Sorting makes indices stable, which the two-port test relies on: Backup/X100 sorts before
  // Backup/Y200.
  std::sort(files.begin(), files.end());
  return files;
}

// The item lines of a backup file, id and first eight values.
std::vector<std::string> BackupLines(const std::string& path) {
  std::string bytes;
  testsupport::ReadFile(path, bytes);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // The lines are split on CRLF. A last line without one runs to the end of the bytes.
    std::size_t end = bytes.find("\r\n", at);
    std::string line = bytes.substr(at, end - at);
    // Reading stops at the first line that starts with ONVID:, so only the item lines before it
    // are returned.
    if (line.rfind("ONVID:", 0) == 0) break;
    std::size_t cut = line.find(',');
    // Moves cut to the eighth comma, so the id and eight values are kept. A line with fewer commas
    // is kept whole, because cut becomes npos.
    for (int commas = 1; commas < 8 && cut != std::string::npos; ++commas) cut = line.find(',', cut + 1);
    lines.push_back(line.substr(0, cut));
    at = end == std::string::npos ? bytes.size() : end + 2;
  }
  return lines;
}

class NormalRuns : public RunFixture {};

TEST_F(NormalRuns, DiagnosticModeNorPhoneIsBackedUpFlashedByLathenAndRestored) {
  LinkPlugins({"Lathen", "Pellik"});
  // Chip 47 maps to MSM6800 in the config, which selects the 4097-byte NOR loader.
  Bench& b = AddPhone(7, Mode::Diag, Phone(47, 0xA1000012345678, 0x1100, "X100"));
  const std::string boot = Pattern(0x8000, 3);
  const std::string main = Pattern(40000, 4);
  NvParam nv;
  // Both options put the WAIT…CONTINUE backup of the MEID and the three RF items before the
  // switch, and the restore after the download.
  nv.backupESN = 1;
  nv.backupRF = 1;
  MakeWorker(b, "COM7", Params(File("main.bin", main), File("boot.bin", boot)), nv);
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));

  const Lines identity = {"GETESNMEID:a1000012345678", "GETVERSION:VX100A07", "GETTYPE:X100"};
  EXPECT_EQ(b.log->Lines(),
            Cat({{"START", "STATUS:Detecting phone...", "FOUNDPHONE"}, identity,
                 {"WAIT", "STATUS:Backupping NV(NV_MEID)...", "STATUS:Backupping NV(RF_CAL_VERSION)...",
                  "STATUS:Backupping NV(RF_TX_GAIN)...", "STATUS:Backupping NV(RF_RX_OFFSET)...", "CONTINUE",
                  "STATUS:Change to offline mode...", "STATUS:Switch to download..."},
                 LathenSteps(0x8000, 40000),
                 {"WAIT", "CONTINUE", "STATUS:Wait for initializing...", "STATUS:Change to offline mode...",
                  "STATUS:Restoring NV(RF_CAL_VERSION)...", "STATUS:Restoring NV(RF_TX_GAIN)...",
                  "STATUS:Restoring NV(RF_RX_OFFSET)...", "STATUS:Wait the phone to restart..."},
                 identity, {"SUCCESS:VX100A07", "END"}}));
  // Every message carries the port's number, 7, as its wParam.
  for (const Posted& p : b.log->All()) EXPECT_EQ(p.wParam, 7u);
  auto progress = b.log->Progress();
  ASSERT_FALSE(progress.empty());
  // Progress may only rise, and it ends in 90–99 rather than 100.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(progress.back(), 90);
  EXPECT_LE(progress.back(), 99);

  // The backup: MEID first, then the RF items as the phone had them.
  auto backups = BackupFiles(appDir.Path());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].rfind("Backup/X100/", 0), 0u) << backups[0];
  EXPECT_NE(backups[0].find("/a1000012345678_COM7_"), std::string::npos) << backups[0];
  // The values are the item's bytes, lowest first. The MEID 0xA1000012345678 becomes
  // 120,86,52,18,0,0,161,0, and RF 0x1101 becomes 1,17.
  EXPECT_EQ(BackupLines(appDir / backups[0]),
            (Lines{"1943 = 120,86,52,18,0,0,161,0", "20001 = 1,17,0,0,0,0,0,0", "20002 = 2,17,0,0,0,0,0,0",
                   "20003 = 3,17,0,0,0,0,0,0"}));

  EXPECT_EQ(b.sim->RestartCount(), 2);  // after the download and after the restore
  auto lock = b.sim->Lock();
  const auto& m = b.sim->Model();
  EXPECT_EQ(m.download.nor.Read(0, boot.size()), Bytes(boot));
  // The main image lands at 0x20000, above the boot area.
  EXPECT_EQ(m.download.nor.Read(0x20000, main.size()), Bytes(main));
  EXPECT_EQ(m.download.ramResets, 1);
  // The items were written back once each and hold what they held before.
  for (auto [id, value] : {std::pair<int, std::uint64_t>{1943, 0xA1000012345678}, {20001, 0x1101},
                           {20002, 0x1102}, {20003, 0x1103}}) {
    // at throws if the item has vanished from the phone.
    const auto& cell = m.diag.nv.at(static_cast<std::uint16_t>(id));
    EXPECT_EQ(cell.data, Cell(value).data) << id;
    EXPECT_EQ(cell.writes, 1) << id;
  }
  EXPECT_EQ(m.diag.resets, 1);
}

TEST_F(NormalRuns, NandPhoneWithChip154IsFlashedByPellik) {
  LinkPlugins({"Lathen", "Pellik"});
  // Chip 154 maps to MSM6085, which selects the 5000-byte NAND loader.
  Bench& b = AddPhone(7, Mode::Diag, Phone(154, 0, 0, "K320"));
  {
    auto lock = b.sim->Lock();
    b.sim->Model().diag.nv.erase(1943);  // an ESN phone
  }
  const std::string boot = Pattern(0x18000, 5);
  const std::string app = Pattern(20000, 6);
  // With NvParam{}, nothing is backed up, so there is no WAIT in the lines and no backup file.
  MakeWorker(b, "COM7", Params(File("K320_app.bin", app), File("boot.bin", boot)), NvParam{});
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));

  const Lines identity = {"GETESNMEID:0x8012ABCD", "GETVERSION:VX100A07", "GETTYPE:K320"};
  EXPECT_EQ(b.log->Lines(),
            Cat({{"START", "STATUS:Detecting phone...", "FOUNDPHONE"}, identity,
                 {"STATUS:Change to offline mode...", "STATUS:Switch to download..."},
                 Steps("Downloading ram(0x%x/0x%x)...", 5000, 4096), {"STATUS:Running ram..."},
                 Steps("Erasing boot(0x%x/0x%x)...", 0x18000, 0x10000),
                 Steps("Downloading boot(0x%x/0x%x)...", 0x18000, 7168),
                 Steps("Downloading app(0x%x/0x%x)...", 20000, 7168), {"STATUS:Wait the phone to restart..."},
                 identity, {"SUCCESS:VX100A07", "END"}}));
  EXPECT_TRUE(BackupFiles(appDir.Path()).empty());
  auto lock = b.sim->Lock();
  const auto& d = b.sim->Model().download;
  EXPECT_EQ(d.nandBoot.Read(0, boot.size()), Bytes(boot));
  EXPECT_EQ(d.nandApp.Read(0, app.size()), Bytes(app));
  EXPECT_EQ(d.ramResets, 1);
  // The NOR flash is never programmed on this NAND phone.
  EXPECT_TRUE(d.nor.Programs().empty());
}

TEST_F(NormalRuns, APhoneAlreadyInDownloadModeSkipsTheNvSteps) {
  LinkPlugins({"Lathen", "Pellik"});
  UseShortWaits();  // the diagnostic probes go unanswered
  // Without a change function, the standard phone is used as it is.
  Bench& b = AddPhone(7, Mode::BootRom);
  const std::string main = Pattern(40000, 7);
  NvParam nv;
  nv.backupESN = 1;
  nv.backupRF = 1;
  // An empty boot path leaves out the boot erase and boot download.
  MakeWorker(b, "COM7", Params(File("main.bin", main), ""), nv);
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));

  // Nothing of the phone's identity is read in download mode; its chip code
  // comes from the boot ROM's parameters (47: MSM6800, NOR loader).
  EXPECT_EQ(b.log->Lines(),
            Cat({{"START", "STATUS:Detecting phone...", "FOUNDPHONE"},
                 Steps("Downloading ram(0x%x/0x%x)...", 4097, 4096), {"STATUS:Running ram..."},
                 {"STATUS:Erasing checksum(0x0/0x10000)..."}, Steps("Erasing app(0x%x/0x%x)...", 40000, 0x10000),
                 Steps("Downloading app(0x%x/0x%x)...", 40000, 16384),
                 {"STATUS:Writing checksum...", "STATUS:Wait the phone to restart...", "SUCCESS", "END"}}));
  EXPECT_TRUE(BackupFiles(appDir.Path()).empty());
  auto lock = b.sim->Lock();
  const auto& m = b.sim->Model();
  EXPECT_EQ(m.download.nor.Read(0x20000, main.size()), Bytes(main));
  // Neither the switch to download nor any NV item write happens, despite the backup options.
  EXPECT_EQ(m.diag.downloaderSwitches, 0);
  for (const auto& [id, cell] : m.diag.nv) EXPECT_EQ(cell.writes, 0) << id;
}

TEST_F(NormalRuns, StopWhileWaitingForTheRestartedPhoneEndsTheRun) {
  LinkPlugins({"Lathen", "Pellik"});
  // After the download the phone keeps its line but stays deaf.
  Bench& b = AddPhone(7, Mode::Diag, Phone(47, 0xA1000012345678, 0x1100, "X100"), 600000, false);
  NvParam nv;
  nv.backupRF = 1;
  MakeWorker(b, "COM7", Params(File("main.bin", Pattern(1000, 8)), ""), nv);
  ASSERT_TRUE(b.worker->Start());
  // The first WAIT belongs to the backup. The second belongs to the wait for the restarted phone.
  ASSERT_TRUE(WaitForMessage(*b.log, "WAIT", 2));  // the second: waiting for the restart
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  b.worker->Stop();
  // WAIT_OBJECT_0 means the thread ended within 10 s of the stop.
  ASSERT_EQ(b.worker->Wait(10000), WAIT_OBJECT_0);
  EXPECT_FALSE(b.worker->IsRunning());
  Lines lines = b.log->Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"WAIT", "ERROR:Restart phone fail!", "END"}));

  // The row's worker runs again for the next phone: it waits and backs up
  // as before the stop.
  b.sim->Stop();
  Bench& next = AddPhone(7, Mode::Diag, Phone(47, 0xA1000012345678, 0x2200, "X100"));
  b.log->Clear();
  // Only the parameters are set again. The NV options from before, with backupRF, still hold,
  // which the two WAITs and the single write below show.
  b.Normal().SetParams(Params(File("main.bin", Pattern(1000, 8)), ""));
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));
  lines = b.log->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"SUCCESS:VX100A07", "END"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "WAIT"), 2);
  auto lock = next.sim->Lock();
  // One write to the new phone's item shows that its restore ran.
  EXPECT_EQ(next.sim->Model().diag.nv.at(20001).writes, 1);
}

TEST_F(NormalRuns, TwoWorkersOnTwoPortsEachFlashAndRestoreTheirOwnPhone) {
  LinkPlugins({"Lathen", "Pellik"});
  Bench& first = AddPhone(7, Mode::Diag, Phone(47, 0xA1000000000007, 0x7700, "X100"));
  Bench& second = AddPhone(8, Mode::Diag, Phone(47, 0xA1000000000008, 0x8800, "Y200"));
  const std::string main7 = Pattern(40000, 10);
  const std::string main8 = Pattern(40000, 11);
  NvParam nv;
  nv.backupESN = 1;
  nv.backupRF = 1;
  MakeWorker(first, "COM7", Params(File("main7.bin", main7), ""), nv);
  MakeWorker(second, "COM8", Params(File("main8.bin", main8), ""), nv);
  // Both workers are started before either is waited on, so the two runs overlap.
  ASSERT_TRUE(first.worker->Start());
  ASSERT_TRUE(second.worker->Start());
  ASSERT_EQ(first.worker->Wait(60000), WAIT_OBJECT_0);
  ASSERT_EQ(second.worker->Wait(60000), WAIT_OBJECT_0);

  struct Expect {
    Bench* bench;
    WPARAM com;
    const char* meid;
    const char* product;
    const std::string* main;
    std::uint64_t rf;
  } expects[] = {{&first, 7, "a1000000000007", "X100", &main7, 0x7700},
                 {&second, 8, "a1000000000008", "Y200", &main8, 0x8800}};
  for (const Expect& e : expects) {
    Lines lines = e.bench->log->Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"SUCCESS:VX100A07", "END"})) << e.com;
    // Index 3 follows START, the detecting status and FOUNDPHONE. Index 5 is the GETTYPE line
    // after GETVERSION.
    EXPECT_EQ(lines[3], std::string("GETESNMEID:") + e.meid);
    EXPECT_EQ(lines[5], std::string("GETTYPE:") + e.product);
    for (const Posted& p : e.bench->log->All()) EXPECT_EQ(p.wParam, e.com);
    auto lock = e.bench->sim->Lock();
    const auto& m = e.bench->sim->Model();
    EXPECT_EQ(m.download.nor.Read(0x20000, e.main->size()), Bytes(*e.main)) << e.com;
    // Item 20001 holds rf + 1, so after its single restore it keeps the phone's own value.
    EXPECT_EQ(m.diag.nv.at(20001).data, Cell(e.rf + 1).data) << e.com;
    EXPECT_EQ(m.diag.nv.at(20001).writes, 1) << e.com;
  }
  auto backups = BackupFiles(appDir.Path());
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_NE(backups[0].find("Backup/X100/"), std::string::npos);
  EXPECT_NE(backups[0].find("/a1000000000007_COM7_"), std::string::npos);
  EXPECT_NE(backups[1].find("Backup/Y200/"), std::string::npos);
  EXPECT_NE(backups[1].find("/a1000000000008_COM8_"), std::string::npos);
  EXPECT_EQ(BackupLines(appDir / backups[1])[1], "20001 = 1,136,0,0,0,0,0,0");
}

}  // namespace
}  // namespace workertest
