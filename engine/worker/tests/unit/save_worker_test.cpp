// The saved-image worker's steps: the image kind by the MSM type's layout,
// the RAM loader and saved image searches, and what a run leaves for the
// next one.
#include <gtest/gtest.h>

#include "engine/common/savedlcount.h"
#include "engine/worker/corvexthread.h"
#include "worker_fixture.h"

namespace workertest {
namespace {

using Lines = std::vector<std::string>;

// "resident program" in code page 936 and in UTF-8.
const std::string kResidentGbk = "\xD7\xA4\xC1\xF4\xB3\xCC\xD0\xF2";
// Both constants name the same text, so the search is checked with the resident-program name in
// either encoding.
const std::string kResidentUtf8 = "\xE9\xA9\xBB\xE7\x95\x99\xE7\xA8\x8B\xE5\xBA\x8F";

// Opens CCorvexThread's protected steps to the tests and lets them set the MSM type and read the
// state each step leaves behind.
class SaveSteps : public CCorvexThread {
 public:
  using CCorvexThread::CCorvexThread;
  using CCorvexThread::BeginRun;
  using CCorvexThread::CheckImageFiles;
  using CCorvexThread::DetermineImageKind;
  using CCorvexThread::EndRun;
  using CCorvexThread::FindFiles;
  using CCorvexThread::FindRamLoader;

  void SetMsmType(const std::string& name) { msmType_ = name; }
  int Kind() const { return imageKind_; }
  const std::string& DlType() const { return dlType_; }
  const std::string& RamPath() const { return ramPath_; }
  const std::string& SaveImage() const { return saveImage_; }

 protected:
  // Run does nothing, so the tests call each step themselves in the order a run would.
  void Run() override {}
};

class SaveWorker : public WorkerFixture {
 public:
  SaveWorker() {
    // The base fixture's constructor runs first, so this config.ini replaces the fixture's own
    // one. MSM6550's "Unknown" and MSM6800's "unknown" differ only in case, so the layout match
    // must be exact; MSM6055 has no [MULTYPE] entry at all.
    appDir.Write("config.ini",
                 "[MSMTYPE]\n47=MSM6500\n"
                 "[MULTYPE]\nMSM6085=MultiImg10_2\nMSM6550=Unknown\nMSM6800=unknown\nMSM7625=SecBoot20_1\n");
  }
  std::shared_ptr<SaveSteps> Worker(const std::string& msm, const std::string& folder,
                                    const std::string& type = "UART") {
    // The worker posts to the log's mailbox. Watch records its messages, so the log lines can be
    // checked after each step.
    auto w = std::make_shared<SaveSteps>("COM7", type, log.Mailbox());
    log.Watch(w.get());
    w->SetMsmType(msm);
    w->SetFolder(folder);
    return w;
  }
  // A folder of the test holding the named files.
  std::string Folder(const std::string& name, std::initializer_list<std::string> files) {
    std::string folder = appDir.MakeDir(name);
    // Each file holds a single "x". The steps look only at names, so the content does not matter.
    for (const std::string& file : files) appDir.Write(name + "/" + file, "x");
    return folder;
  }
};

TEST_F(SaveWorker, TheImageKindFollowsTheMultiImageLayoutOfTheMsmType) {
  struct Case {
    const char* msm;
    int kind;
    const char* dlType;
  } cases[] = {
      {"MSM6085", CCorvexThread::kNandImage, "MULTI"},
      {"MSM6550", CCorvexThread::kNandImage, "MULTI"},  // only "unknown" itself means NOR
      {"MSM6800", CCorvexThread::kNorImage, "UART"},
      {"MSM6055", CCorvexThread::kNorImage, "UART"},  // no layout at all
      {"", CCorvexThread::kUnknownImage, "UART"},
  };
  for (const Case& c : cases) {
    log.Clear();
    auto w = Worker(c.msm, "");
    // DetermineImageKind returns 1 for a known kind and 0 otherwise. This mapping holds only
    // because kUnknownImage is the one kind that tests as zero.
    EXPECT_EQ(w->DetermineImageKind(), c.kind ? 1 : 0) << c.msm;
    EXPECT_EQ(w->Kind(), c.kind) << c.msm;
    // Only a NAND layout changes the download type to "MULTI". NOR and unknown keep the port type
    // given to Worker.
    EXPECT_EQ(w->DlType(), c.dlType) << c.msm;
    EXPECT_EQ(log.Lines(), c.kind ? Lines{} : Lines{"ERROR:Can not known boot system!"}) << c.msm;
  }
}

TEST_F(SaveWorker, TheRamLoaderIsLookedForInTheImageFolderFirst) {
  // The Ram folder names each loader by MSM type, by MSM type and download type, or by those plus
  // NOR. Several candidates exist, so each case shows which one is picked.
  appDir.Write("Ram/MSM6085.hex", "x");
  appDir.Write("Ram/MSM6800_UART.bin", "x");
  appDir.Write("Ram/MSM6500_UART_NOR.bin", "x");
  appDir.Write("Ram/MSM6500_UART.bin", "x");
  struct Case {
    const char* name;
    const char* msm;
    std::vector<std::string> files;
    std::string found;  // relative to the program folder; empty: none
  } cases[] = {
      {"nand", "MSM6085", {"b.bin", "a.hex"}, "nand/a.hex"},
      {"nand-ram", "MSM6085", {"loader.bin"}, "Ram/MSM6085.hex"},
      {"nand-none", "MSM7625", {}, ""},
      {"nor", "MSM6800", {"a_ram.mbn", kResidentGbk + ".bin", "x_RAM_y.bin"}, "nor/x_RAM_y.bin"},
      {"nor-gbk", "MSM6800", {"a_ram.mbn", kResidentGbk + "6800.bin"}, "nor-gbk/" + kResidentGbk + "6800.bin"},
      {"nor-utf8", "MSM6800", {"a_ram.mbn", "v1" + kResidentUtf8 + ".bin"}, "nor-utf8/v1" + kResidentUtf8 + ".bin"},
      {"nor-mbn", "MSM6800", {kResidentGbk + ".mbn", "a_ram.mbn"}, "nor-mbn/a_ram.mbn"},
      {"nor-mbn-gbk", "MSM6800", {kResidentGbk + ".mbn", "loader.bin"}, "nor-mbn-gbk/" + kResidentGbk + ".mbn"},
      {"nor-ram", "MSM6800", {"loader.bin"}, "Ram/MSM6800_UART.bin"},
      {"nor-6500", "MSM6500", {}, "Ram/MSM6500_UART.bin"},  // never the NOR loader: no boot-block read
      {"nor-none", "MSM6055", {"loader.bin"}, ""},
  };
  for (const Case& c : cases) {
    log.Clear();
    // The folder is made empty and filled only afterwards. This shows the search reads the folder
    // when FindRamLoader runs, not when the worker is built.
    auto w = Worker(c.msm, Folder(c.name, {}));
    for (const std::string& file : c.files) appDir.Write(std::string(c.name) + "/" + file, "x");
    ASSERT_EQ(w->DetermineImageKind(), 1) << c.name;
    // The cases show the order of choice. For NAND, a .hex in the image folder wins, then
    // Ram/<MSM>.hex. For NOR, a .bin named with RAM beats one named with the resident text, any
    // such .bin beats a .mbn, and Ram/<MSM>_<type>.bin comes last.
    EXPECT_EQ(w->FindRamLoader(), c.found.empty() ? 0 : 1) << c.name;
    // On failure RamPath stays empty; on success it is the full path under the program folder.
    EXPECT_EQ(w->RamPath(), c.found.empty() ? "" : appDir / c.found) << c.name;
    EXPECT_EQ(log.Lines(), c.found.empty() ? Lines{"ERROR:Can not find ram file!"} : Lines{}) << c.name;
  }
}

TEST_F(SaveWorker, EachKindChecksItsImageFiles) {
  struct Case {
    const char* name;
    const char* msm;
    std::string folder;
    std::string saveImage;  // NOR: relative to the program folder
    bool passes;
  } cases[] = {
      {"existing empty NAND folder", "MSM6085", Folder("nand", {}), "", true},
      {"missing NAND folder", "MSM6085", appDir / "missing", "", false},
      {"no NAND folder", "MSM6085", "", "", false},
      {"NOR .bin before .mbn", "MSM6800", Folder("both", {"a_save.mbn", "z_SAVE.bin"}), "both/z_SAVE.bin", true},
      {"NOR .mbn", "MSM6800", Folder("mbn", {"phone_save.mbn"}), "mbn/phone_save.mbn", true},
      {"NOR without saved image", "MSM6800", Folder("none", {"image.bin"}), "", false},
  };
  // A directory named like a saved image, used by the check after the loop.
  appDir.MakeDir("dir/a_save.bin");
  for (const Case& c : cases) {
    log.Clear();
    auto w = Worker(c.msm, c.folder);
    ASSERT_EQ(w->DetermineImageKind(), 1) << c.name;
    // NAND needs only an existing image folder. NOR needs a file ending in _save, in any letter
    // case, with a .bin taken before a .mbn.
    EXPECT_EQ(w->CheckImageFiles(), c.passes ? 1 : 0) << c.name;
    // A NAND pass leaves SaveImage empty, since no single saved file is chosen.
    EXPECT_EQ(w->SaveImage(), c.saveImage.empty() ? "" : appDir / c.saveImage) << c.name;
    EXPECT_EQ(log.Lines(), c.passes ? Lines{} : Lines{"ERROR:Read the save file fail!"}) << c.name;
  }
  // A folder named like a saved image is not one.
  auto w = Worker("MSM6800", appDir / "dir");
  ASSERT_EQ(w->DetermineImageKind(), 1);
  // Only regular files count, so a directory called a_save.bin fails the NOR check.
  EXPECT_EQ(w->CheckImageFiles(), 0);
}

// A NAND run makes the download type "MULTI"; the next run of the object
// starts from the port type again, so a NOR phone gets its UART loader.
TEST_F(SaveWorker, ARunStartsFromThePortTypeAndTheRunningCount) {
  appDir.Write("Ram/MSM6800_UART.bin", "x");
  // Both loaders exist, so the path picked in the second run shows which download type that run
  // used.
  appDir.Write("Ram/MSM6800_MULTI.bin", "x");
  auto w = Worker("MSM6085", Folder("set", {"a.hex"}));
  // The running count starts at zero. BeginRun raises it and EndRun lowers it, so each pair must
  // balance.
  ASSERT_EQ(GetSaveDownloadCount(), 0);
  w->BeginRun();
  EXPECT_EQ(GetSaveDownloadCount(), 1);
  ASSERT_EQ(w->DetermineImageKind(), 1);
  EXPECT_EQ(w->DlType(), "MULTI");
  w->EndRun();
  EXPECT_EQ(GetSaveDownloadCount(), 0);

  w->BeginRun();
  // The MSM type is set after BeginRun, just as a real run would read it from the phone.
  w->SetMsmType("MSM6800");
  ASSERT_EQ(w->DetermineImageKind(), 1);
  EXPECT_EQ(w->DlType(), "UART");
  ASSERT_EQ(w->FindRamLoader(), 1);
  // The UART loader, not the MULTI one, shows that the first run's "MULTI" did not carry over.
  EXPECT_EQ(w->RamPath(), appDir / "Ram/MSM6800_UART.bin");
  w->EndRun();
  EXPECT_EQ(GetSaveDownloadCount(), 0);
}

}  // namespace
}  // namespace workertest
