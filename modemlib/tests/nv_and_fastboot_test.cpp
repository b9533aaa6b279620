// The NV backup into a folder, the restore from a backup file, the reboot
// into fastboot and the read of the phone's identity, each as one blocking
// call against the simulated phone's diagnostic side.
#include <gtest/gtest.h>

#include "engine/common/nvfile.h"
#include "modemlib/tests/modem_fixture.h"

namespace modemtest {
namespace {

using phonesim::Mode;

// Request codes as the simulator logs them: the subsystem code used for the fastboot request, and
// the NV write that NvWrites counts.
constexpr int kDiagSubsystem = 0x4B;
constexpr int kDiagNvWrite = 0x27;

// The version read is the probe in diagnostic mode.
const Lines kFound = {"GETVERSION:VX100A07", "STATUS:Found phone!", "GETESNMEID:a1000012345678", "GETVERSION:VX100A07",
                      "GETTYPE:M6085"};

class NvOperations : public ModemRuns {
 public:
  NvOperations() {
    // One diagnostic-mode phone on COM7 for every case.
    bench = &AddPhone(7, Mode::Diag, MultiPhone, 50, false);
    DownloadParamArm9 p;
    // Only the port is set; the NV operations take their folder or file as arguments rather than
    // from the record.
    p.portName = "COM7";
    dl.InitParam(p);
  }

  void SetItem(std::uint16_t id, std::uint64_t value) {
    auto lock = bench->sim->Lock();
    bench->sim->Model().diag.nv[id] = workertest::Cell(value);
  }
  phonesim::NvCell Item(std::uint16_t id) {
    auto lock = bench->sim->Lock();
    return bench->sim->Model().diag.nv.at(id);
  }
  int NvWrites() {
    int writes = 0;
    // Counts every logged NV write request, so zero means no item was even sent to the phone.
    // Callers clear the simulator log first to count a single operation.
    for (int code : bench->sim->LoggedCodes()) writes += code == kDiagNvWrite;
    return writes;
  }

  Bench* bench = nullptr;
};

TEST_F(NvOperations, BackupIntoAFolderThenRestoreWritesEveryItemBack) {
  // The folder given with a separator at its end, as a folder chooser gives it.
  const std::string folder = files.MakeDir("nv") + "/";
  // The trailing separator must still give a file named "Backup.ovd" inside the folder.
  EXPECT_EQ(dl.BackupNV(folder.c_str()), 1);
  EXPECT_EQ(log.Lines(), workertest::Cat({kFound,
                                          {"STATUS:Backupping NV(NV_MEID)...",
                                           "STATUS:Backupping NV(RF_CAL_VERSION)...",
                                           "STATUS:Backupping NV(RF_TX_GAIN)...",
                                           "STATUS:Backupping NV(RF_RX_OFFSET)...",
                                           "STATUS:Backupping NV(ORVO_PRODUCT_FLAG)...",
                                           "SUCCESS:Download successfully!"}}));
  // The file checks, and holds the phone's items whatever the record said.
  CNVFile check;
  // The check loads both item lists and the MEID flag, so it knows the maker's item and the
  // identity item when it reads the backup.
  check.LoadStruct("NV Decoder.ovd");
  check.LoadStruct("Lumora NV File.ovd");
  check.SetMEIDFlag(true);
  ASSERT_TRUE(check.LoadBackup(folder + "Backup.ovd"));
  BYTE data[kNvItemSize];
  ASSERT_TRUE(check.GetItem(20050, data));
  // 0x5A is the maker's item MultiPhone set, saved even though the record chose no backups.
  EXPECT_EQ(data[0], 0x5A);

  // The phone loses its calibration; the restore brings it back.
  for (std::uint16_t id : {20001, 20002, 20003, 20050}) SetItem(id, 0);
  log.Clear();
  EXPECT_EQ(dl.RestoreNV((folder + "Backup.ovd").c_str()), 1);
  EXPECT_EQ(log.Lines(), workertest::Cat({kFound,
                                          {"STATUS:Change to offline mode...",
                                           "STATUS:Restoring NV(RF_CAL_VERSION)...",
                                           "STATUS:Restoring NV(RF_TX_GAIN)...",
                                           "STATUS:Restoring NV(RF_RX_OFFSET)...",
                                           "STATUS:Restoring NV(ORVO_PRODUCT_FLAG)...",
                                           "STATUS:Wait the phone to restart...", "GETVERSION:VX100A07",
                                           "GETVERSION:VX100A07", "SUCCESS:Download successfully!"}}));
  // Every item gets its backed-up value back, and the identity item 1943 is unchanged.
  for (auto [id, value] : {std::pair<std::uint16_t, std::uint64_t>{20001, 0x1101}, {20002, 0x1102}, {20003, 0x1103},
                           {20050, 0x5A}, {1943, 0xA1000012345678}}) {
    EXPECT_EQ(Item(id).data, workertest::Cell(value).data) << id;
  }
  auto lock = bench->sim->Lock();
  EXPECT_EQ(bench->sim->Model().diag.resets, 1);
}

TEST_F(NvOperations, SecondBackupHoldsTheItemsAsTheyAreNow) {
  // No trailing separator here, so the check adds "/" itself before the file name.
  const std::string folder = files.MakeDir("nv");
  ASSERT_EQ(dl.BackupNV(folder.c_str()), 1);
  // The backup below must hold the new value, not the first backup's. 0x2201 is stored low byte
  // first, so data[0] is 0x01 and data[1] is 0x22.
  SetItem(20001, 0x2201);
  ASSERT_EQ(dl.BackupNV(folder.c_str()), 1);
  CNVFile check;
  check.LoadStruct("NV Decoder.ovd");
  ASSERT_TRUE(check.LoadBackup(folder + "/Backup.ovd"));
  BYTE data[kNvItemSize];
  ASSERT_TRUE(check.GetItem(20001, data));
  EXPECT_EQ(data[0], 0x01);
  EXPECT_EQ(data[1], 0x22);
}

TEST_F(NvOperations, MissingFolderOrFileFailsWithoutOpeningThePort) {
  // A missing folder, a missing file and a null path each fail with the same path error. None of
  // them opens the port, so the simulator's log stays empty.
  EXPECT_EQ(dl.BackupNV((files / "absent").c_str()), 0);
  EXPECT_EQ(dl.RestoreNV((files / "absent.qnv").c_str()), 0);
  EXPECT_EQ(dl.BackupNV(nullptr), 0);
  EXPECT_EQ(log.Lines(), (Lines{"ERROR:The path does not exist!", "ERROR:The path does not exist!",
                                "ERROR:The path does not exist!"}));
  EXPECT_TRUE(bench->sim->Log().empty());
}

TEST_F(NvOperations, BackupThatFailsItsCheckWritesNothing) {
  const std::string folder = files.MakeDir("nv");
  ASSERT_EQ(dl.BackupNV(folder.c_str()), 1);
  // One value of the file changed by hand, the identity line included.
  std::string bytes;
  ASSERT_TRUE(testsupport::ReadFile(folder + "/Backup.ovd", bytes));
  // Ten characters are replaced so the line keeps its length. Only the value changes, which should
  // make the file fail its check.
  bytes.replace(bytes.find("1943 = 120"), 10, "1943 = 121");
  files.Write("nv/Backup.ovd", bytes);
  log.Clear();
  // Clears the simulator's log, so NvWrites counts only the restore below.
  bench->sim->ClearLog();

  EXPECT_EQ(dl.RestoreNV((folder + "/Backup.ovd").c_str()), 0);
  // The rejection comes after the offline step, yet no item is written.
  EXPECT_EQ(log.Lines(), workertest::Cat({kFound, {"STATUS:Change to offline mode...", "ERROR:Restore NV(0) fail!"}}));
  EXPECT_EQ(NvWrites(), 0);
}

enum class NvCall { ReadDevice, BackupIntoOut, RestoreNv };

struct NvFailCase {
  const char* name;
  NvCall call;
  void (*prepare)(NvOperations&);
  Lines lines;
};

void PrintTo(const NvFailCase& c, std::ostream* os) { *os << c.name; }

class NvOperationFailures : public NvOperations, public ::testing::WithParamInterface<NvFailCase> {};

// Each failure posts its reason, and no item reaches the phone.
TEST_P(NvOperationFailures, PostTheirReason) {
  const NvFailCase& c = GetParam();
  const std::string folder = files.MakeDir("nv");
  // Every case needs a valid backup on disk, so the restore case has a file to read.
  ASSERT_EQ(dl.BackupNV(folder.c_str()), 1);  // a file to restore from
  files.MakeDir("out");
  // The setup's own messages and requests are cleared, so only the failing call is compared.
  log.Clear();
  bench->sim->ClearLog();
  c.prepare(*this);
  // Starts at 1, so a case that reached no branch would fail the check below.
  BOOL result = 1;
  switch (c.call) {
    case NvCall::ReadDevice:
      result = dl.ReadDevice();
      break;
    case NvCall::BackupIntoOut:
      result = dl.BackupNV((files / "out").c_str());
      break;
    case NvCall::RestoreNv:
      result = dl.RestoreNV((folder + "/Backup.ovd").c_str());
      break;
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log.Lines(), c.lines);
  EXPECT_EQ(NvWrites(), 0);
}

const Lines kBackedUp = {"STATUS:Backupping NV(NV_MEID)...", "STATUS:Backupping NV(RF_CAL_VERSION)...",
                         "STATUS:Backupping NV(RF_TX_GAIN)...", "STATUS:Backupping NV(RF_RX_OFFSET)...",
                         "STATUS:Backupping NV(ORVO_PRODUCT_FLAG)..."};

INSTANTIATE_TEST_SUITE_P(
    Cases, NvOperationFailures,
    ::testing::Values(
        NvFailCase{"ReadDeviceOfAPhoneThatDoesNotAnswer", NvCall::ReadDevice,
                   [](NvOperations& t) {
                     // Added to the simulator so the phone gives no answer, which makes every
                     // probe wait in full; short waits keep that quick.
                     phonesim::Fault silent;
                     silent.times = 0;
                     t.bench->sim->AddFault(silent);
                     t.UseShortWaits();  // the phone stays silent
                   },
                   {"ERROR:Can not find phone!"}},
        // The backup file's name is taken by a folder.
        NvFailCase{"BackupThatCannotBeSaved", NvCall::BackupIntoOut,
                   [](NvOperations& t) { t.files.MakeDir("out/Backup.ovd"); },
                   workertest::Cat({kFound, kBackedUp, {"ERROR:Backup NV(Backup.ovd) fail!"}})},
        // Not one item answered: the backup would hold no calibration.
        NvFailCase{"BackupWhoseEveryReadThePhoneRefuses", NvCall::BackupIntoOut,
                   [](NvOperations& t) {
                     // After the identification's read of the MEID item.
                     phonesim::Fault refuse;
                     refuse.code = 0x26;  // NV read
                     // The second NV read is the first one the backup makes. The first read
                     // belongs to the identification, which must still succeed so that the phone
                     // is found.
                     refuse.occurrence = 2;
                     refuse.times = 0;
                     refuse.kind = phonesim::FaultKind::ErrorReply;
                     refuse.reply = {0x14, 0x26};
                     t.bench->sim->AddFault(refuse);
                   },
                   workertest::Cat({kFound, kBackedUp, {"ERROR:Backup NV(ORVO_PRODUCT_FLAG) fail!"}})},
        NvFailCase{"RestoreWhoseCodeThePhoneRefuses", NvCall::RestoreNv,
                   [](NvOperations& t) {
                     auto lock = t.bench->sim->Lock();
                     // The phone's service code is changed, so it refuses the code the restore
                     // sends, right after the offline step.
                     t.bench->sim->Model().diag.spc = "000000";
                   },
                   workertest::Cat({kFound, {"STATUS:Change to offline mode...", "ERROR:Restore SPC(0) fail!"}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NvOperations, ReadDeviceIdentifiesThePhone) {
  // "0x00000000" once InitParam has run but before any read. The test further down shows that all
  // texts are "" before InitParam.
  EXPECT_EQ(dl.GetESNMEID(), "0x00000000");  // nothing read yet
  EXPECT_EQ(dl.ReadDevice(), 1);
  EXPECT_EQ(log.Lines(), kFound);
  EXPECT_EQ(dl.GetVersion(), "VX100A07");
  EXPECT_EQ(dl.GetProduct(), "M6085");
  EXPECT_EQ(dl.GetESNMEID(), "a1000012345678");
  // With a 100 ms wait, the result is that of the ReadDevice just ended.
  EXPECT_EQ(dl.WaitAndGetResult(100), 1u);
}

TEST_F(NvOperations, FastbootRebootIsAskedWithoutAnyMessage) {
  // The reboot posts nothing, but it still sets the download message, and the phone counts one
  // fastboot reboot.
  EXPECT_EQ(dl.EntertoFastboot(), 1);
  EXPECT_TRUE(log.All().empty());
  EXPECT_EQ(dl.GetDownloadMessage(), "Reboot the phone to fastboot...");
  auto lock = bench->sim->Lock();
  EXPECT_EQ(bench->sim->Model().diag.fastbootReboots, 1);
}

TEST_F(NvOperations, FastbootRefusedTwiceFails) {
  phonesim::Fault refuse;
  refuse.code = kDiagSubsystem;
  // The subsystem request gets an error reply every time it is sent.
  refuse.times = 0;
  refuse.kind = phonesim::FaultKind::ErrorReply;
  refuse.reply = {0x13, kDiagSubsystem};
  bench->sim->AddFault(refuse);
  EXPECT_EQ(dl.EntertoFastboot(), 0);
  EXPECT_EQ(log.Lines(), (Lines{"ERROR:Enter fastboot fail!"}));
  int asked = 0;
  for (int code : bench->sim->LoggedCodes()) asked += code == kDiagSubsystem;
  // Two requests: the first refusal is followed by exactly one retry, then the failure.
  EXPECT_EQ(asked, 2);
}

TEST_F(ModemRuns, FastbootWithoutAPortFails) {
  DownloadParamArm9 p;
  // COM9 has no phone, so the port error is posted first and the fastboot error follows.
  p.portName = "COM9";
  dl.InitParam(p);
  EXPECT_EQ(dl.EntertoFastboot(), 0);
  EXPECT_EQ(log.Lines(), (Lines{"ERROR:Can not open port!", "ERROR:Enter fastboot fail!"}));
}

TEST_F(ModemRuns, BeforeInitParamEveryCallFailsAndEveryTextIsEmpty) {
  // Every operation fails without posting, and every wait or getter gives 0 or "".
  EXPECT_EQ(dl.ReadDevice(), 0);
  EXPECT_EQ(dl.Download(), 0);
  EXPECT_EQ(dl.BackupNV("/tmp"), 0);
  EXPECT_EQ(dl.RestoreNV("/tmp/x"), 0);
  EXPECT_EQ(dl.EntertoFastboot(), 0);
  EXPECT_EQ(dl.WaitAndGetResult(0), 0u);
  for (const std::string& text : {dl.GetDownloadMessage(), dl.GetVersion(), dl.GetProduct(), dl.GetESNMEID()}) {
    EXPECT_EQ(text, "");
  }
  EXPECT_TRUE(log.All().empty());
}

TEST_F(NvOperations, InitParamAgainStartsAfresh) {
  ASSERT_EQ(dl.ReadDevice(), 1);
  DownloadParamArm9 p;
  p.portName = "COM7";
  // InitParam builds a new worker: texts are emptied, the ESN text returns to "0x00000000", and
  // there is no result until the next operation runs.
  dl.InitParam(p);
  EXPECT_EQ(dl.GetVersion(), "");
  EXPECT_EQ(dl.GetProduct(), "");
  EXPECT_EQ(dl.GetDownloadMessage(), "");
  EXPECT_EQ(dl.GetESNMEID(), "0x00000000");
  EXPECT_EQ(dl.WaitAndGetResult(0), 0u);  // the new worker has run nothing
  EXPECT_EQ(dl.ReadDevice(), 1);
}

}  // namespace
}  // namespace modemtest
