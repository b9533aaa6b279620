// NV backup before the download and restore after it, against the simulated
// phone's diagnostic side.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/common/nvfile.h"
#include "platform/porttable.h"
#include "testing/support/pty.h"
#include "worker_fixture.h"

namespace workertest {
namespace {

using Lines = std::vector<std::string>;
using Pauses = std::vector<DWORD>;

phonesim::Fault Fault(int code, phonesim::FaultKind kind, int occurrence, int times, phonesim::Bytes reply = {}) {
  phonesim::Fault f;
  f.code = code;
  f.occurrence = occurrence;
  f.times = times;
  f.kind = kind;
  f.reply = std::move(reply);
  return f;
}

// The backup files under Backup in the program folder.
std::vector<std::string> BackupFiles(const std::string& appDir) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(appDir + "/Backup")) {
    if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), appDir).string());
  }
  return files;
}

// The items a backup file holds (all ids defined).
std::map<WORD, std::vector<BYTE>> BackupItems(const std::string& path) {
  std::map<WORD, std::vector<BYTE>> items;
  CNVFile file;
  BYTE data[kNvItemSize];
  WORD id = 0;
  if (file.ReadEsnMeidFromBackup(path, data, id)) items[id].assign(data, data + 8);
  file.LoadStruct("NV Decoder.ovd");
  file.LoadStruct("Lumora NV File.ovd");
  file.SetMEIDFlag(true);
  if (!file.LoadBackup(path)) return {};
  std::vector<WORD> ids;
  std::vector<std::string> names;
  file.GetBackupItems(ids, names);
  for (WORD i : ids) {
    file.GetItem(i, data);
    items[i].assign(data, data + 8);
  }
  return items;
}

std::vector<BYTE> Value(std::uint64_t v) {
  std::vector<BYTE> b(8);
  for (int i = 0; i < 8; ++i) b[static_cast<size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
  return b;
}

class NvSteps : public WorkerFixture {
 public:
  void SetUp() override {
    StartPhone();
    {
      auto lock = sim->Lock();
      auto& d = sim->Model().diag;
      d.nv = {{20001, Cell(0x1111)}, {20002, Cell(0x2222)}, {20003, Cell(0x3333)}, {20050, Cell(0x50)}};
      d.esn = 0x0012ABCD;
    }
    worker = MakeWorker();
    ASSERT_EQ(worker->OpenPort(115200, 0, 8, 0), 1);
    worker->SetFoundInDiag(true);
    worker->SetMsmType("MSM7625");
  }
  void Options(int esn, int rf, int orvo) {
    NvParam nv;
    nv.backupESN = esn;
    nv.backupRF = rf;
    nv.backupORVONV = orvo;
    worker->SetNVOptions(nv);
  }
  std::shared_ptr<StepWorker> worker;
};

TEST_F(NvSteps, BackupOfAPhoneWithoutProductGoesUnderOther) {
  // The phone holds an MEID item although the worker saw no MEID; the third
  // RF item cannot be read at all. Both are left out.
  {
    auto lock = sim->Lock();
    sim->Model().diag.nv[1943] = Cell(0xA1000012345678);
  }
  sim->AddFault(Fault(0x26, phonesim::FaultKind::NoReply, 4, 3));
  Options(1, 1, 0);
  ASSERT_EQ(worker->BackupNV(), 1);
  EXPECT_EQ(log.Lines(), (Lines{"WAIT", "STATUS:Backupping NV(NV_ESN)...", "STATUS:Backupping NV(NV_MEID)...",
                                "STATUS:Backupping NV(RF_CAL_VERSION)...", "STATUS:Backupping NV(RF_TX_GAIN)...",
                                "STATUS:Backupping NV(RF_RX_OFFSET)...", "CONTINUE"}));
  // The MEID item of a phone without MEID adds no progress: three items of four.
  EXPECT_EQ(log.Progress().size(), 3u);
  auto files = BackupFiles(appDir.Path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("Backup/OTHER/", 0), 0u) << files[0];
  EXPECT_NE(files[0].find("/0x0012ABCD_COM7_"), std::string::npos) << files[0];
  EXPECT_EQ(appDir.Path() + "/" + files[0], worker->BackupPath());
  // The file names show the phone's identity: the folders made for them are
  // their owner's only.
  const std::filesystem::path dateFolder = std::filesystem::path(worker->BackupPath()).parent_path();
  for (const auto& folder : {dateFolder.parent_path(), dateFolder}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
  auto items = BackupItems(worker->BackupPath());
  EXPECT_EQ(items, (std::map<WORD, std::vector<BYTE>>{{0, Value(0x0012ABCD)}, {20001, Value(0x1111)},
                                                      {20002, Value(0x2222)}}));
  EXPECT_EQ(clock.Pauses().back(), 1000u);  // before returning, in every case
}

// An item that gets no answer is asked again, up to three times with 50 ms
// after each failure; one answer keeps it in the backup.
TEST_F(NvSteps, AnItemReadIsTriedUpToThreeTimes) {
  const std::map<WORD, std::vector<BYTE>> all{{20001, Value(0x1111)}, {20002, Value(0x2222)}, {20003, Value(0x3333)}};
  struct Case {
    int silent;  // reads of RF_TX_GAIN that get no answer
    std::map<WORD, std::vector<BYTE>> items;
  } cases[] = {
      {1, all},
      {2, all},
      {3, {{20001, Value(0x1111)}, {20003, Value(0x3333)}}},
  };
  Options(0, 1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.silent);
    sim->ClearFaults();
    // NV_MEID is read first, RF_CAL_VERSION second.
    sim->AddFault(Fault(0x26, phonesim::FaultKind::NoReply, 3, c.silent));
    clock.Clear();
    ASSERT_EQ(worker->BackupNV(), 1);
    EXPECT_EQ(BackupItems(worker->BackupPath()), c.items);
    Pauses pauses(static_cast<std::size_t>(c.silent), 50);
    pauses.push_back(1000);
    EXPECT_EQ(clock.Pauses(), pauses);
  }
}

// Runs body on this thread without root's right to pass over file
// permissions, so that a folder without read permission cannot be opened,
// not even by root.
template <class Body>
void WithoutPermissionOverride(Body body) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct held[2] = {};
  ASSERT_EQ(::syscall(SYS_capget, &header, held), 0);
  __user_cap_data_struct dropped[2] = {held[0], held[1]};
  dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  ASSERT_EQ(::syscall(SYS_capset, &header, dropped), 0);
  body();
  EXPECT_EQ(::syscall(SYS_capset, &header, held), 0);
}

// The backup file is written, but its folder cannot be opened to put its
// name on the disk: the phone must not be flashed, and the run says why.
TEST_F(NvSteps, ABackupThatCannotBeFlushedFailsWithItsText) {
  std::vector<std::string> dates;
  for (std::time_t t : {std::time(nullptr), std::time(nullptr) + 86400}) {
    std::tm local{};
    localtime_r(&t, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y_%m_%d", &local);
    dates.push_back(appDir.MakeDir(std::string("Backup/OTHER/") + date));
    ASSERT_EQ(::chmod(dates.back().c_str(), 0300), 0);  // no listing, no sync
  }
  Options(1, 0, 0);
  WithoutPermissionOverride([&] { EXPECT_EQ(worker->BackupNV(), 0); });
  for (const std::string& d : dates) ::chmod(d.c_str(), 0700);
  const Lines lines = log.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3), (Lines{"WAIT", "STATUS:Backupping NV(NV_ESN)...", "CONTINUE"}));
  EXPECT_EQ(lines[3].rfind("ERROR:Backup NV(0x0012ABCD_COM7_", 0), 0u) << lines[3];
  EXPECT_EQ(lines[3].substr(lines[3].size() - 11), ".qnv) fail!") << lines[3];
  EXPECT_TRUE(std::filesystem::exists(worker->BackupPath()));
}

TEST_F(NvSteps, AProductNameFromThePhoneIsMadeSafeForTheFolder) {
  worker->SetProduct("../../etc");
  Options(0, 0, 1);
  ASSERT_EQ(worker->BackupNV(), 1);
  auto files = BackupFiles(appDir.Path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("Backup/....etc/", 0), 0u) << files[0];
}

TEST_F(NvSteps, AnEsnThatCannotBeReadIsNotKept) {
  sim->AddFault(Fault(0x01, phonesim::FaultKind::NoReply, 1, 0));
  Options(1, 0, 1);
  ASSERT_EQ(worker->BackupNV(), 1);
  auto items = BackupItems(worker->BackupPath());
  EXPECT_EQ(items, (std::map<WORD, std::vector<BYTE>>{{20050, Value(0x50)}}));

  // The restore has no identity to write back, and writes nothing in its
  // place.
  ASSERT_EQ(worker->RestoreNV(), 1);
  auto lock = sim->Lock();
  const auto& d = sim->Model().diag;
  EXPECT_EQ(d.nv.count(0), 0u);
  EXPECT_EQ(d.nv.count(1943), 0u);
  EXPECT_EQ(d.esn, 0x0012ABCDu);
  EXPECT_EQ(d.nv.at(20050).writes, 1);
}

TEST_F(NvSteps, RestoreWaitsForThePhoneAndWritesTheItemsBack) {
  Options(1, 1, 1);
  ASSERT_EQ(worker->BackupNV(), 1);
  // Five items are defined, the backup holds four (the phone has no MEID):
  // each adds the share it added in the backup, 0.35 / 5.
  EXPECT_NEAR(worker->Done(), 0.35, 1e-12);
  const double backedUp = worker->Done();
  {
    // The download wiped the items and the ESN.
    auto lock = sim->Lock();
    auto& d = sim->Model().diag;
    d.nv = {{20001, Cell(0)}, {20002, Cell(0)}, {20003, Cell(0)}, {20050, Cell(0)}};
    d.esn = 0;
  }
  log.Clear();
  clock.Clear();
  ASSERT_EQ(worker->RestoreNV(), 1);
  EXPECT_EQ(log.Lines(),
            (Lines{"WAIT", "CONTINUE", "STATUS:Wait for initializing...", "STATUS:Change to offline mode...",
                   "STATUS:Restoring NV(RF_CAL_VERSION)...", "STATUS:Restoring NV(RF_TX_GAIN)...",
                   "STATUS:Restoring NV(RF_RX_OFFSET)...", "STATUS:Restoring NV(ORVO_PRODUCT_FLAG)...",
                   "STATUS:Wait the phone to restart..."}));
  EXPECT_NEAR(worker->Done() - backedUp, 4 * 0.35 / 5, 1e-12);
  // 500 before the probe, 1000 after it; offline; SPC accepted; reset; reopen.
  EXPECT_EQ(clock.Pauses(), (Pauses{500, 1000, 200, 100, 1000, 10, 1000, 7000}));
  auto lock = sim->Lock();
  auto& d = sim->Model().diag;
  EXPECT_EQ(d.esn, 0x0012ABCDu);
  EXPECT_EQ(std::vector<BYTE>(d.nv[20001].data.begin(), d.nv[20001].data.begin() + 8), Value(0x1111));
  EXPECT_EQ(std::vector<BYTE>(d.nv[20050].data.begin(), d.nv[20050].data.begin() + 8), Value(0x50));
  EXPECT_EQ(d.resets, 1);
  EXPECT_EQ(d.spcRejected, 0);
}

TEST_F(NvSteps, AnIdentityWriteRefusedFiveTimesFailsTheRestore) {
  Options(1, 0, 0);
  ASSERT_EQ(worker->BackupNV(), 1);
  sim->AddFault(Fault(0x27, phonesim::FaultKind::ErrorReply, 1, 0, {0x14, 0x27}));
  log.Clear();
  clock.Clear();
  EXPECT_EQ(worker->RestoreNV(), 0);
  EXPECT_EQ(log.Lines().back(), "ERROR:Restore ESN/MEID(0) fail!");
  EXPECT_EQ(clock.Pauses(), (Pauses{500, 1000, 200, 100, 1000, 10}));  // no pause between the writes
  int writes = 0;
  for (int code : sim->LoggedCodes()) writes += code == 0x27;
  EXPECT_EQ(writes, 5);
}

// A refused write is tried again, up to five times with 50 ms after each
// refusal; the fifth refusal ends the restore before the items after it.
TEST_F(NvSteps, AnItemWriteIsTriedUpToFiveTimes) {
  struct Case {
    int refusals;  // writes of RF_TX_GAIN the phone refuses
    int result;
    const char* last;  // the last message
    std::uint64_t gain, offset;  // what the phone holds afterwards
  } cases[] = {
      // The failing case first: it leaves the phone offline, not restarting.
      {5, 0, "ERROR:Restore RF_TX_GAIN(20002) fail!", 0, 0},
      {4, 1, "STATUS:Wait the phone to restart...", 0x2222, 0x3333},
  };
  Options(0, 1, 0);
  ASSERT_EQ(worker->BackupNV(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusals);
    {
      // The download wiped the items.
      auto lock = sim->Lock();
      sim->Model().diag.nv = {{20001, Cell(0)}, {20002, Cell(0)}, {20003, Cell(0)}};
    }
    sim->ClearFaults();
    sim->AddFault(Fault(0x27, phonesim::FaultKind::ErrorReply, 2, c.refusals, {0x14, 0x27}));
    log.Clear();
    clock.Clear();
    EXPECT_EQ(worker->RestoreNV(), c.result);
    EXPECT_EQ(log.Lines().back(), c.last);
    // Wait, offline, SPC accepted, the refusals; then reset and reopen.
    Pauses pauses{500, 1000, 200, 100, 1000, 10};
    pauses.insert(pauses.end(), static_cast<std::size_t>(c.refusals), 50);
    if (c.result) pauses.insert(pauses.end(), {1000, 7000});
    EXPECT_EQ(clock.Pauses(), pauses);
    auto lock = sim->Lock();
    const auto& nv = sim->Model().diag.nv;
    EXPECT_EQ(nv.at(20001).data, Cell(0x1111).data);
    EXPECT_EQ(nv.at(20002).data, Cell(c.gain).data);
    EXPECT_EQ(nv.at(20002).writes, c.result);
    EXPECT_EQ(nv.at(20003).data, Cell(c.offset).data);
  }
}

// A backup that is gone, or whose check fails because a line was changed
// after it was saved, holds nothing to write back: not even the identity
// when that alone was chosen.
TEST_F(NvSteps, ABackupThatDoesNotLoadFailsTheRestore) {
  struct Case {
    const char* name;
    int esn, rf;
    void (*spoil)(const std::string& path);
  } cases[] = {
      {"file deleted, RF items chosen", 0, 1, [](const std::string& path) { std::filesystem::remove(path); }},
      {"identity line edited, ESN alone chosen", 1, 0,
       [](const std::string& path) {
         std::string bytes;
         ASSERT_TRUE(testsupport::ReadFile(path, bytes));
         const std::size_t at = bytes.find("0 = 205,171,18,0");
         ASSERT_EQ(at, 0u) << bytes;
         bytes[4] = '6';  // ESN 0x0012ABCE
         std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options(c.esn, c.rf, 0);
    ASSERT_EQ(worker->BackupNV(), 1);
    c.spoil(worker->BackupPath());
    log.Clear();
    sim->ClearLog();
    EXPECT_EQ(worker->RestoreNV(), 0);
    EXPECT_EQ(log.Lines().back(), "ERROR:Restore NV(0) fail!");
    int writes = 0;
    for (int code : sim->LoggedCodes()) writes += code == 0x27;
    EXPECT_EQ(writes, 0);
    auto lock = sim->Lock();
    EXPECT_EQ(sim->Model().diag.esn, 0x0012ABCDu);
  }
}

// A phone is taken by its MEID only when its feature table reaches byte 104
// (length byte at least 103) and marks MEID there, and its item 1943 is
// active. Otherwise it is an ESN phone, shown and backed up by its ESN, and
// nothing of item 1943 reaches the backup.
TEST_F(WorkerFixture, TheFeatureTableAndItem1943DecideBetweenMeidAndEsn) {
  StartPhone();
  struct Case {
    const char* name;
    int tableBytes;
    int stated;  // the size the table states; -1: the bytes it carries
    std::uint16_t meidStatus;
    const char* shown;
    std::map<WORD, std::vector<BYTE>> items;
  } cases[] = {
      {"table of 103 bytes", 103, -1, phonesim::kNvDone, "a1000012345678",
       {{1943, Value(0xA1000012345678)}, {20001, Value(0x1111)}}},
      {"length byte 102", 104, 102, phonesim::kNvDone, "0x0012ABCD", {{0, Value(0x0012ABCD)}, {20001, Value(0x1111)}}},
      {"item 1943 inactive", 104, -1, phonesim::kNvInactive, "0x0012ABCD",
       {{0, Value(0x0012ABCD)}, {20001, Value(0x1111)}}},
  };
  NvParam nv;
  nv.backupESN = 1;
  nv.backupRF = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto lock = sim->Lock();
      auto& d = sim->Model().diag;
      d.featureMaskSize = c.tableBytes;
      d.featureSizeStated = c.stated;
      d.esn = 0x0012ABCD;
      d.nv = {{1943, Cell(0xA1000012345678)}, {20001, Cell(0x1111)}};
      d.nv[1943].readStatus = c.meidStatus;  // an inactive item answers its stale bytes
    }
    log.Clear();
    auto w = MakeWorker();
    w->SetNVOptions(nv);
    ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
    ASSERT_EQ(w->Detect(), 1);
    ASSERT_GE(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[2], std::string("GETESNMEID:") + c.shown);
    ASSERT_EQ(w->BackupNV(), 1);
    EXPECT_EQ(BackupItems(w->BackupPath()), c.items);
    w->ClosePort();
  }
}

TEST_F(WorkerFixture, WaitingForAPhoneThatNeverComesBackEndsOnlyByStop) {
  testsupport::PtyPair silent;
  plat::PortTable(ports.Path()).Link("COM9", silent.SlavePath());
  clock.ioCapMs = 20;
  auto w = MakeWorker("COM9");
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  int result = -1;
  std::thread waiting([&] { result = w->WaitForPhone(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(result, -1);
  w->Stop();
  waiting.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log.Lines(), (Lines{"WAIT", "ERROR:Restart phone fail!"}));
}

}  // namespace
}  // namespace workertest
