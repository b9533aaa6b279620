// The normal worker's file searches, image checks and MSM type choice.
#include <gtest/gtest.h>

#include "engine/worker/imagechecks.h"
#include "worker_fixture.h"

namespace workertest {
namespace {

using Lines = std::vector<std::string>;

class NormalWorker : public WorkerFixture {
 public:
  // Builds a StepWorker on COM7 that posts into the log's mailbox. The log watches it so the
  // worker's getters supply the texts, and the parameters and MSM type are set before any step
  // runs.
  std::shared_ptr<StepWorker> Worker(const std::string& type, const DownloadParam& p, const std::string& msm) {
    auto w = std::make_shared<StepWorker>("COM7", type, log.Mailbox());
    log.Watch(w.get());
    w->SetParams(p);
    w->SetMsmType(msm);
    return w;
  }
};

TEST_F(NormalWorker, TheRamLoaderIsFoundByMsmTypeAndPortType) {
  // Loaders under Ram/ named by MSM type and port type; MSM6500 has both a plain and a NOR loader.
  for (const char* name : {"MSM6085_UART.bin", "MSM6085_USB.bin", "MSM6500_UART_NOR.bin", "MSM6500_UART.bin"}) {
    appDir.Write(std::string("Ram/") + name, "loader");
  }
  const std::string ram = appDir.Path() + "/Ram/";
  struct Case {
    const char* type;
    const char* msm;
    DWORD flashKind;
    const char* given;
    const char* found;  // empty: "Can not find ram file!"
  } cases[] = {
      {"UART", "MSM6085", 0, "", "MSM6085_UART.bin"},
      {"USB ORVO", "MSM6085", 0, "", "MSM6085_USB.bin"},
      {"", "MSM6085", 0, "", "MSM6085_UART.bin"},  // no port type reads as UART
      {"UART", "MSM6500", 1, "", "MSM6500_UART_NOR.bin"},
      {"UART", "MSM6500", 0, "", "MSM6500_UART.bin"},
      {"UART", "MSM7625", 0, "", ""},
      {"UART", "MSM7625", 0, "/given/loader.bin", "/given/loader.bin"},
  };
  for (const Case& c : cases) {
    log.Clear();
    DownloadParam p;
    p.ramPath = c.given;
    auto w = Worker(c.type, p, c.msm);
    // A flash kind of 1 selects the MSM6500 NOR loader; 0 selects the plain one.
    w->SetFlashKind(c.flashKind);
    // A given path is kept unchanged. Otherwise the expected path is the found file under Ram/, or
    // an empty string when nothing is found. For example, port type "" with MSM6085 expects ram +
    // "MSM6085_UART.bin".
    std::string expected = *c.given ? c.given : (*c.found ? ram + c.found : "");
    EXPECT_EQ(w->FindLoaderFiles(), *c.found ? 1 : 0) << c.type << " " << c.msm;
    EXPECT_EQ(w->Params().ramPath, expected) << c.type << " " << c.msm;
    // A failed search posts exactly one error line, and a successful one posts none.
    EXPECT_EQ(log.Lines(), *c.found ? Lines{} : Lines{"ERROR:Can not find ram file!"});
  }
}

TEST_F(NormalWorker, ANewBootRunFindsItsBootImageAndComparesImageIds) {
  appDir.Write("Ram/MSM6085_UART.bin", "loader");
  // The one boot image, for MSM6085, has id 0x61. An app with any other id fails the comparison.
  appDir.Write("Boot/MSM6085_boot.bin", ImageWithId(0x61));
  struct Case {
    const char* msm;
    DWORD appId;
    const char* error;  // empty: found and matching
  } cases[] = {
      {"MSM6085", 0x61, ""},
      {"MSM6085", 0x62, "ERROR:App image and boot image not match!"},
      {"MSM6055", 0x61, "ERROR:Can not find ram file!"},  // no loader of that type
  };
  for (const Case& c : cases) {
    log.Clear();
    DownloadParam p;
    p.NEWBOOT = 1;
    // The app is rewritten for each case with that case's id, under the same name.
    p.appPath = appDir.Write("app.bin", ImageWithId(c.appId));
    auto w = Worker("UART", p, c.msm);
    EXPECT_EQ(w->FindLoaderFiles(), *c.error ? 0 : 1) << c.msm;
    EXPECT_EQ(log.Lines(), *c.error ? Lines{c.error} : Lines{}) << c.msm;
    if (!*c.error) {
      // On success the search has also filled in the boot path from the Boot folder.
      EXPECT_EQ(w->Params().bootPath, appDir.Path() + "/Boot/MSM6085_boot.bin");
    }
  }
  // A loader without a boot image of its type.
  appDir.Write("Ram/MSM6055_UART.bin", "loader");
  // Now the MSM6055 loader exists but there is no Boot/MSM6055_boot.bin. The earlier MSM6055 case
  // failed on the loader, so the loader is looked for before the boot image.
  log.Clear();
  DownloadParam p;
  p.NEWBOOT = 1;
  EXPECT_EQ(Worker("UART", p, "MSM6055")->FindLoaderFiles(), 0);
  EXPECT_EQ(log.Lines(), (Lines{"ERROR:Can not find boot file!"}));
}

TEST_F(NormalWorker, AMultiImageRunTakesTheFirstListedLoaderInItsFolder) {
  // The folder path ends in '/', and mulPath is used as given.
  std::string folder = appDir.MakeDir("Mul/set") + "/";
  DownloadParam p;
  p.dlType = "MULTI";
  p.mulPath = folder;
  p.ramPath = "page.hex";
  EXPECT_EQ(Worker("UART", p, "MSM7625")->FindLoaderFiles(), 1);  // none there: the page's stays
  appDir.Write("Mul/set/ramloader.hex", ":00000001FF\n");
  auto w = Worker("UART", p, "MSM7625");
  EXPECT_EQ(w->FindLoaderFiles(), 1);
  // ramPath becomes the bare file name, not a path into the folder.
  EXPECT_EQ(w->Params().ramPath, "ramloader.hex");
  appDir.Write("Mul/set/ramloader7625.hex", ":00000001FF\n");
  w = Worker("UART", p, "MSM7625");
  // Once ramloader7625.hex is present it is taken instead of ramloader.hex.
  EXPECT_EQ(w->FindLoaderFiles(), 1);
  EXPECT_EQ(w->Params().ramPath, "ramloader7625.hex");
  EXPECT_TRUE(log.Lines().empty());
  // Without an MSM type a multi-image run cannot choose a loader and fails with the boot-system
  // error.
  EXPECT_EQ(Worker("UART", p, "")->FindLoaderFiles(), 0);
  EXPECT_EQ(log.Lines(), (Lines{"ERROR:Can not known boot system!"}));
}

TEST_F(NormalWorker, ModelMarkersAndVersionChecks) {
  const std::string marker(kImageMarker, sizeof kImageMarker);
  // The marked file's name contains "T7010", which the listed-model cases rely on.
  const std::string marked = appDir.Write("T7010_marked.bin", "head" + marker + "tail");
  const std::string plain = appDir.Write("plain.bin", "no marker here");
  struct Case {
    const char* name;
    std::string app, boot, product, version, msm;
    int checkMatch;
    const char* error;
  } cases[] = {
      {"listed model in the name", marked, "", "T7010", "", "MSM6085", 0, ""},
      {"listed model not in the name", plain, "", "T7010", "", "MSM6085", 0, "ERROR:App image and phone not match!"},
      {"listed model, boot only", "", plain, "T7010", "", "MSM6085", 0, ""},
      {"match asked", plain, "", "plain", "", "MSM6085", 1, ""},
      {"marked app, unmarked boot", marked, plain, "", "", "MSM6085", 0, "ERROR:App image and boot image not match!"},
      {"unmarked app, no boot", plain, "", "", "", "MSM6085", 0, ""},
      {"refused version", plain, "", "", "KT4BE270", "MSM6085",
       0, "ERROR:This software version cannot update.please install V4.5.5"},
      {"refused version, other type", plain, "", "", "KT4BE270", "MSM6055", 0, ""},
  };
  for (const Case& c : cases) {
    log.Clear();
    DownloadParam p;
    p.appPath = c.app;
    p.bootPath = c.boot;
    p.CHECKMATCH = c.checkMatch;
    // Each case gets a new worker with its own parameters.
    auto w = Worker("UART", p, c.msm);
    w->SetProduct(c.product);
    w->SetVersion(c.version);
    // && short-circuits, so after the first failing check the later ones do not run. That is why
    // each error case expects a single line.
    bool passed = w->CheckModelMatch() && w->CheckImageMarkers() && w->CheckVersionAllowed();
    EXPECT_EQ(passed, !*c.error) << c.name;
    EXPECT_EQ(log.Lines(), *c.error ? Lines{c.error} : Lines{}) << c.name;
  }
}

TEST_F(NormalWorker, OnlyAMultiImageRunWithoutChipCodeAsksForTheDefaultMsm) {
  // One shared choice object, handed only to the workers whose case asks for it.
  auto choice = std::make_shared<CDefaultMsmChoice>();
  choice->SetDefaultMsm("QSD8650");
  struct Case {
    const char* dlType;
    const char* chip;
    bool asks;
    const char* msm;
  } cases[] = {
      {"MULTI", "0", true, "QSD8650"},
      {"multi", "", true, "QSD8650"},
      {"MULTI", "154", true, "MSM6085"},  // the phone's chip code decides
      {"", "0", true, ""},                // not a multi-image run
      {"MULTI", "0", false, ""},          // a page that offers no choice
  };
  for (const Case& c : cases) {
    DownloadParam p;
    p.dlType = c.dlType;
    auto w = Worker("UART", p, "");
    if (c.asks) w->SetDefaultMsmSource(choice);
    w->SetChipCode(c.chip);
    // ReadMsmType goes to the default choice only for a multi-image run ("MULTI" in either case)
    // with a chip code of "0" or empty, and only when a source is set. In every other row the type
    // stays empty, unless the chip code itself decides it.
    w->ReadMsmType();
    EXPECT_EQ(w->MsmType(), c.msm) << c.dlType << " " << c.chip;
  }
  // An empty choice leaves the worker's own type.
  choice->SetDefaultMsm("");
  DownloadParam p;
  p.dlType = "MULTI";
  auto w = Worker("UART", p, "");
  w->SetDefaultMsmSource(choice);
  w->SetChipCode("0");
  w->ReadMsmType();
  EXPECT_EQ(w->MsmType(), "");
}

}  // namespace
}  // namespace workertest
