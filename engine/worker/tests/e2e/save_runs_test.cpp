// Whole runs of the saved-image worker against the simulated phone with the
// saved-image plug-in of the program folder: a NAND image set streamed per
// partition and a NOR image written from address 0, each between an NV
// backup and its restore; the running count of saved-image downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/common/savedlcount.h"
#include "engine/worker/corvexthread.h"
#include "plugins/common/tests/intel_hex.h"
#include "plugins/corvex/tests/container_builder.h"
#include "run_fixture.h"

namespace workertest {
namespace {

using phonesim::Mode;

constexpr DWORD kBlock = 0x4200;  // a block of 512-byte pages

// The texts of the saved image's progress: an open shows what was written
// so far, each chunk the bytes written of all partitions.
Lines SaveImageSteps(std::initializer_list<DWORD> partitions, DWORD chunk) {
  DWORD total = 0;
  for (DWORD bytes : partitions) total += bytes;
  Lines lines;
  DWORD written = 0;
  char text[128];
  for (DWORD bytes : partitions) {
    std::snprintf(text, sizeof text, "STATUS:Downloading SaveImg file(0x%x/0x0)...", written);
    lines.push_back(text);
    for (DWORD done = 0; done < bytes; done += chunk) {
      written += std::min(chunk, bytes - done);
      std::snprintf(text, sizeof text, "STATUS:Downloading SaveImg file(0x%x/0x%x)...", written, total);
      lines.push_back(text);
    }
  }
  return lines;
}

class SaveRuns : public RunFixture {
 public:
  SaveRuns() {
    nv.backupESN = 1;
    nv.backupRF = 1;
  }

  std::shared_ptr<CCorvexThread> MakeSaveWorker(Bench& b, const std::string& com, const std::string& folder) {
    auto worker = NewWorker<CCorvexThread>(b, com);
    worker->SetNVOptions(nv);
    worker->SetFolder(folder);
    return worker;
  }

  // A NOR image set: the raw RAM loader and the saved image.
  std::string NorSet(const std::string& name, const std::string& image) {
    File(name + "/phone_ram.bin", norLoader);
    File(name + "/phone_save.bin", image);
    return files / name;
  }
  // A NOR phone whose flash holds 256 KiB.
  static std::function<void(phonesim::PhoneModel&)> NorPhone(std::uint64_t meid, std::uint64_t rf) {
    return [=](phonesim::PhoneModel& m) {
      Phone(47, meid, rf, "X100")(m);
      m.download.bbinfo[2] = 0x40000;
    };
  }

  // The messages around the plug-in's: detection, backup and switch before
  // it, the restart and the restore after it.
  static Lines Around(const Lines& identity, const Lines& plugin) {
    return Cat({{"START", "STATUS:Detecting phone...", "FOUNDPHONE"}, identity,
                {"WAIT", "STATUS:Backupping NV(NV_MEID)...", "STATUS:Backupping NV(RF_CAL_VERSION)...",
                 "STATUS:Backupping NV(RF_TX_GAIN)...", "STATUS:Backupping NV(RF_RX_OFFSET)...", "CONTINUE",
                 "STATUS:Change to offline mode...", "STATUS:Switch to download..."},
                plugin,
                {"WAIT", "CONTINUE", "STATUS:Wait for initializing...", "STATUS:Change to offline mode...",
                 "STATUS:Restoring NV(RF_CAL_VERSION)...", "STATUS:Restoring NV(RF_TX_GAIN)...",
                 "STATUS:Restoring NV(RF_RX_OFFSET)...", "STATUS:Wait the phone to restart..."},
                identity, {"SUCCESS:VX100A07", "END"}});
  }

  // The phone holds its items as before the download, each written back once.
  static void ExpectItemsRestored(const phonesim::PhoneModel& m, std::uint64_t meid, std::uint64_t rf) {
    for (auto [id, value] : {std::pair<int, std::uint64_t>{1943, meid}, {20001, rf + 1}, {20002, rf + 2},
                             {20003, rf + 3}}) {
      const auto& cell = m.diag.nv.at(static_cast<std::uint16_t>(id));
      EXPECT_EQ(cell.data, Cell(value).data) << id;
      EXPECT_EQ(cell.writes, 1) << id;
    }
  }

  NvParam nv;
};

TEST_F(SaveRuns, ASavedNandImageSetIsStreamedPerPartitionBetweenBackupAndRestore) {
  LinkPlugins({"Corvex"});
  const std::string loader = Pattern(3000, 12);
  const std::string data = Pattern(6 * kBlock, 13);
  File("set/nand.hex", plugintest::IntelHex(loader, 0x1C00000));
  File("set/FactoryImage2_X7625.mbn",
       corvextest::SingleFile(corvextest::HeaderText("MSM7625_AB", "K9F1G08", "512"),
                              corvextest::TableBytes({{0, 1, 1, "SBL1"}, {2, 5, 2, "AMSS"}}), data));
  Bench& b = AddPhone(7, Mode::Diag, [](phonesim::PhoneModel& m) {
    Phone(200, 0xA1000012345678, 0x1100, "X7625")(m);
    m.download.loaderMode = Mode::Streaming;
    m.download.hello.flashName = "K9F1G08";
  });
  MakeSaveWorker(b, "COM7", files / "set");
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));

  const Lines identity = {"GETESNMEID:a1000012345678", "GETVERSION:VX100A07", "GETTYPE:X7625"};
  EXPECT_EQ(b.log->Lines(),
            Around(identity, Cat({Steps("Downloading ram(0x%x/0x%x)...", 3000, 1017), {"STATUS:Running ram..."},
                                  Steps("Erasing EFS(0x%x/0x%x)...", 6, 16),
                                  SaveImageSteps({kBlock, 2 * kBlock}, 1024),
                                  {"STATUS:Wait the phone to restart..."}})));
  for (const Posted& p : b.log->All()) EXPECT_EQ(p.wParam, 7u);

  auto lock = b.sim->Lock();
  const auto& m = b.sim->Model();
  const auto& d = m.download;
  EXPECT_EQ(d.verifiedVersions, (std::vector<std::uint16_t>{512, 512, 512}));
  EXPECT_EQ(d.securityMode, 0);
  ASSERT_EQ(d.images.size(), 2u);
  const phonesim::StreamedImage* first = d.ImageOfPartition(0, 1);
  const phonesim::StreamedImage* second = d.ImageOfPartition(2, 5);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Assembled(), Bytes(data.substr(0, kBlock)));
  EXPECT_EQ(second->Assembled(), Bytes(data.substr(2 * kBlock, 2 * kBlock)));
  EXPECT_EQ(d.streamResets, 1);
  ExpectItemsRestored(m, 0xA1000012345678, 0x1100);
}

TEST_F(SaveRuns, ASavedNorImageIsWrittenFromAddressZeroBetweenBackupAndRestore) {
  LinkPlugins({"Corvex"});
  const std::string image = Pattern(40000, 14);
  Bench& b = AddPhone(7, Mode::Diag, NorPhone(0xA1000012345678, 0x2200));
  MakeSaveWorker(b, "COM7", NorSet("nor", image));
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));

  const Lines identity = {"GETESNMEID:a1000012345678", "GETVERSION:VX100A07", "GETTYPE:X100"};
  EXPECT_EQ(b.log->Lines(),
            Around(identity, Cat({Steps("Downloading ram(0x%x/0x%x)...", 4097, 4096), {"STATUS:Running ram..."},
                                  Steps("Erasing EFS(0x%x/0x%x)...", 0x40000, 0x10000),
                                  {"STATUS:Downloading SaveImg file(0x4000/0x9c40)...",
                                   "STATUS:Downloading SaveImg file(0x8000/0x9c40)...",
                                   "STATUS:Downloading SaveImg file(0x9c40/0x9c40)...",
                                   "STATUS:Wait the phone to restart..."}})));

  auto lock = b.sim->Lock();
  const auto& m = b.sim->Model();
  EXPECT_EQ(m.download.nor.Read(0, image.size()), Bytes(image));
  EXPECT_EQ(m.download.efsRebuilds.size(), 4u);
  EXPECT_EQ(m.download.ramResets, 1);
  EXPECT_TRUE(m.download.verifiedVersions.empty());
  ExpectItemsRestored(m, 0xA1000012345678, 0x2200);
}

// A plug-in missing from the program folder, or one without the export,
// ends the run with its text.
TEST_F(SaveRuns, APluginWithoutTheExportEndsTheRunLikeAMissingOne) {
  struct Case {
    const char* name;
    const char* library;  // linked as libCorvex.so; null: none
  } cases[] = {{"no plug-in", nullptr}, {"another plug-in", "libLathen.so"}};
  nv = NvParam{};
  for (const Case& c : cases) {
    if (c.library) {
      ASSERT_EQ(::symlink((buildBin + c.library).c_str(), (appDir / "libCorvex.so").c_str()), 0);
    }
    Bench& b = AddPhone(7, Mode::Diag, NorPhone(0xA1000012345678, 0x2200));
    MakeSaveWorker(b, "COM7", NorSet("nor", Pattern(1000, 17)));
    ASSERT_NO_FATAL_FAILURE(RunToEnd(b));
    Lines lines = b.log->Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"STATUS:Switch to download...", "ERROR:Load dll fail!", "END"}))
        << c.name;
    b.sim->Stop();
  }
}

// Two rows run at once until their phones do not come back; a row whose
// port does not open counts while it runs too; a stopped row runs again.
TEST_F(SaveRuns, TheRunningCountIsTwoWhileTwoRunAndZeroAfterwards) {
  LinkPlugins({"Corvex"});
  Bench& first = AddPhone(7, Mode::Diag, NorPhone(0xA1000000000007, 0x7700), 600000, false);
  Bench& second = AddPhone(8, Mode::Diag, NorPhone(0xA1000000000008, 0x8800), 600000, false);
  auto worker7 = MakeSaveWorker(first, "COM7", NorSet("seven", Pattern(1000, 15)));
  auto worker8 = MakeSaveWorker(second, "COM8", NorSet("eight", Pattern(1000, 16)));
  ASSERT_TRUE(worker7->Start());
  ASSERT_TRUE(worker8->Start());
  // Both wait for their restarted phones.
  ASSERT_TRUE(WaitForMessage(*first.log, "WAIT", 2));
  ASSERT_TRUE(WaitForMessage(*second.log, "WAIT", 2));
  EXPECT_EQ(GetSaveDownloadCount(), 2);
  worker7->Stop();
  worker8->Stop();
  ASSERT_EQ(worker7->Wait(10000), WAIT_OBJECT_0);
  ASSERT_EQ(worker8->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(GetSaveDownloadCount(), 0);
  for (Bench* b : {&first, &second}) {
    Lines lines = b->log->Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"ERROR:Restart phone fail!", "END"}));
  }

  Bench& nowhere = benches.emplace_back();
  MakeSaveWorker(nowhere, "COM9", files / "seven");
  ASSERT_NO_FATAL_FAILURE(RunToEnd(nowhere));
  EXPECT_EQ(nowhere.log->Lines(), (Lines{"START", "ERROR:Can not open port!", "END"}));
  EXPECT_EQ(GetSaveDownloadCount(), 0);

  // The stopped row's next start, with its phone back.
  first.sim->Stop();
  AddPhone(7, Mode::Diag, NorPhone(0xA1000000000007, 0x7700));
  first.log->Clear();
  ASSERT_NO_FATAL_FAILURE(RunToEnd(first));
  Lines lines = first.log->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"SUCCESS:VX100A07", "END"}));
  EXPECT_EQ(GetSaveDownloadCount(), 0);
}

// The row's next phone, whose product cannot be read, is backed up under
// OTHER, not under the product of the phone before it.
TEST_F(SaveRuns, APhoneWithoutAProductIsNotBackedUpUnderThePreviousPhonesProduct) {
  LinkPlugins({"Corvex"});
  const std::string set = NorSet("nor", Pattern(1000, 18));
  Bench& first = AddPhone(7, Mode::Diag, NorPhone(0xA1000000000001, 0x1100));
  MakeSaveWorker(first, "COM7", set);
  ASSERT_NO_FATAL_FAILURE(RunToEnd(first));
  Lines lines = first.log->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"SUCCESS:VX100A07", "END"}));
  first.sim->Stop();

  Bench& second = AddPhone(7, Mode::Diag, NorPhone(0xA1000000000002, 0x2200));
  phonesim::Fault noBuildId;
  noBuildId.code = 0x7C;
  noBuildId.times = 0;
  noBuildId.kind = phonesim::FaultKind::ErrorReply;
  noBuildId.reply = {0x13, 0x7C};
  second.sim->AddFault(noBuildId);
  first.log->Clear();
  ASSERT_NO_FATAL_FAILURE(RunToEnd(first));
  lines = first.log->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"SUCCESS:VX100A07", "END"}));

  std::map<std::string, std::string> folders;  // MEID -> folder under Backup
  for (const auto& e : std::filesystem::recursive_directory_iterator(appDir / "Backup")) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    folders[name.substr(0, name.find('_'))] =
        std::filesystem::relative(e.path().parent_path().parent_path(), appDir / "Backup").string();
  }
  EXPECT_EQ(folders, (std::map<std::string, std::string>{{"a1000000000001", "X100"}, {"a1000000000002", "OTHER"}}));
}

}  // namespace
}  // namespace workertest
