// The update wizard with its real worker and plug-in against the simulated
// phone: a person agrees, goes on and presses Begin; the multi-image set of
// the folder config.ini names lands in the phone and the completion page
// shows the phone's version.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <map>

#include "app/buttonst.h"
#include "app/tests/pagerun.h"
#include "app/tests/wizardfixture.h"
#include "plugins/common/tests/multi_set.h"

namespace {

phonesim::Bytes Bytes(const std::string& s) { return phonesim::Bytes(s.begin(), s.end()); }

class WizardRun : public PageRun {
 protected:
  // The multi-image set in Mul/X/ (without the file left out), config.ini
  // naming it, and the simulated NAND phone with a streaming loader.
  void SetUp() override {
    folder.WriteConfig({{"INTERFACE/PAGES", "2"},
                        {"FUNCTION/MULDIR", "X"},
                        {"MSMTYPE/154", "MSM6085"},
                        {"MULTYPE/MSM6085", "MultiImg10_2"},
                        {"MULTIRAMFILE/MSM6085", "ramloader6085, ramloader"}});
    ASSERT_TRUE(StartPhone([](phonesim::PhoneModel& m) {
      m.diag.chipCode = 154;
      m.download.hello.flashName = "K9F1G08";
      m.download.hello.blockSize = 4096;
      m.download.loaderMode = phonesim::Mode::Streaming;
    }));
  }
  void WriteSet(const std::string& leftOut = "") {
    for (const auto& [name, bytes] : set)
      if (name != leftOut) folder.Write("Mul/X/" + name, bytes);
  }

  const std::map<std::string, std::string> set = plugintest::MultiImageSet(Pattern);
  ProcessEndCatcher ends;
  CCommonDlg wizard;
};

// Agrees, goes on to the update page and presses Begin; true when the run
// led to the completion page or the failure box within a minute.
bool BeginOnTheUpdatePage(CCommonDlg& wizard, const BoxWatcher& boxes) {
  wizard.OnInitDialog();
  wizard.show();
  WizardHarness::WalkToUpdatePage(wizard);
  auto* update = dynamic_cast<CUpdateDlg*>(wizard.FindPage(1099));
  if (wizard.CurrentPage() != update || !update->BeginButton()->isEnabled()) return false;
  WizardHarness::Click(update->BeginButton());
  return WizardHarness::WaitFor(
      [&] { return wizard.CurrentPage() == wizard.FindPage(1098) || !boxes.seen.empty(); }, 60000);
}

TEST_F(WizardRun, BeginStreamsTheMultiImageSetOfMulDirAndTheCompletionPageShowsTheVersion) {
  WriteSet();
  std::vector<int> progress;
  BoxWatcher failures;
  wizard.OnInitDialog();
  auto* update = dynamic_cast<CUpdateDlg*>(wizard.FindPage(1099));
  QObject::connect(update->ProgressBar(), &QProgressBar::valueChanged, [&](int v) { progress.push_back(v); });
  ASSERT_TRUE(BeginOnTheUpdatePage(wizard, failures));
  ASSERT_TRUE(failures.seen.empty()) << failures.seen[0].texts[1098].toStdString();
  EXPECT_EQ(update->Worker()->PortName(), "COM7");
  auto* complete = dynamic_cast<CCompleteDlg*>(wizard.FindPage(1098));
  EXPECT_EQ(complete->VersionText()->text(), "The operator is complate,the new version is : VX100A07");
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FALSE(update->CancelButton()->isEnabled());
  {
    auto lock = sim->Lock();
    const auto& d = sim->Model().download;
    EXPECT_EQ(d.partitionTable, Bytes(set.at("partition.mbn")));
    for (auto [type, file] : {std::pair<int, const char*>{1, "pbl.mbn"},
                              {2, "cfg_data/K9F1G08/qcsblhd_cfgdata.mbn"}, {3, "qcsbl.mbn"}, {5, "amss.mbn"},
                              {6, "apps.mbn"}, {10, "appsboot.mbn"}}) {
      const phonesim::StreamedImage* image = d.ImageOfType(type);
      ASSERT_NE(image, nullptr) << type;
      EXPECT_EQ(image->Assembled(), Bytes(set.at(file))) << type;
    }
  }

  WizardHarness::Click(complete->FinishButton());
  EXPECT_FALSE(wizard.isVisible()) << "Finish ends the wizard";
  EXPECT_TRUE(ends.codes.empty());
}

// The set lacks the flash's configuration header: the failure box names the
// plug-in's reason in red, and its OK ends the program.
TEST_F(WizardRun, AFailedRunShowsTheWorkersReasonAndOkEndsTheProgram) {
  WriteSet("cfg_data/K9F1G08/qcsblhd_cfgdata.mbn");
  BoxWatcher failures;
  ASSERT_TRUE(BeginOnTheUpdatePage(wizard, failures));
  ASSERT_EQ(failures.seen.size(), 1u);
  EXPECT_TRUE(failures.seen[0].fail);
  EXPECT_EQ(failures.seen[0].texts[1098], "Can not find Qcs header file!");
  EXPECT_EQ(failures.seen[0].errorColour, RGB(255, 0, 0));
  EXPECT_EQ(ends.codes, std::vector<int>{-1});
  EXPECT_EQ(wizard.CurrentPage(), wizard.FindPage(1099));
  auto lock = sim->Lock();
  EXPECT_EQ(sim->Model().download.ImageOfType(3), nullptr) << "nothing past the failure was streamed";
}

}  // namespace
