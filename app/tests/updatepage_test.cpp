// The wizard's update page with scripted workers: what Begin hands to the
// worker, and how the worker's messages end the update.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "app/buttonst.h"
#include "app/tests/wizardfixture.h"
#include "engine/common/workermessages.h"
#include "engine/devices/devicemonitor.h"

namespace {

// One config and the DownloadParam/NvParam values expected from it. mulDir is appended to the
// program folder's path; null means mulPath stays empty.
struct ConfigCase {
  const char* name;
  ConfigKeys keys;
  int baud;
  const char* dlType;
  const char* mulDir;  // under the program folder; null: none
  int eraseEfs, eraseIso, newBoot;
  int esn, rf, orvoNv;
};

TEST(WizardUpdate, BeginStartsOneWorkerOnTheFirstPortWithTheConfigOptions) {
  const ConfigCase cases[] = {
      {"nothing set", {}, 460800, "", nullptr, 0, 0, 0, 0, 0, 0},
      {"every option, BAUDRATE 1; what the wizard does not read stays off",
       {{"FUNCTION/ERASEEFS", "1"}, {"FUNCTION/ERASEISO", "1"}, {"FUNCTION/NEWBOOT", "1"},
        {"FUNCTION/BACKUPESN", "1"}, {"FUNCTION/BACKUPRF", "1"}, {"FUNCTION/BACKUPORVONV", "1"},
        {"FUNCTION/BACKUPQCN", "1"}, {"FUNCTION/CHECKSUM", "1"}, {"FUNCTION/CHECKMATCH", "1"},
        {"FUNCTION/APPFILE", "app"}, {"FUNCTION/BOOTFILE", "boot"}, {"FUNCTION/BAUDRATE", "1"}},
       115200, "", nullptr, 1, 1, 1, 1, 1, 1},
      {"PAGES 2, MULDIR X", {{"INTERFACE/PAGES", "2"}, {"FUNCTION/MULDIR", "X"}}, 460800, "MULTI", "Mul/X/", 0, 0,
       0, 0, 0, 0},
      {"PAGES 1", {{"INTERFACE/PAGES", "1"}, {"FUNCTION/MULDIR", "X"}}, 460800, "", nullptr, 0, 0, 0, 0, 0, 0},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Ports 9 and 3 are linked in that order, yet the worker is expected on COM3, so "first" does
    // not mean first in the list given.
    WizardHarness h(c.keys, {9, 3});
    // The body only posts START, so the run never ends and the page stays in its running state for
    // the checks below.
    h.body = [](ScriptedWorker& w) { w.Post(WM_DOWNLOADTHREAD_START); };
    h.Open();
    h.ToUpdatePage();
    CUpdateDlg* update = h.Update();
    ASSERT_TRUE(update->BeginButton()->isEnabled());
    h.Click(update->BeginButton());
    ASSERT_EQ(h.workers.size(), 1u);
    ScriptedWorker& w = *h.workers[0];
    EXPECT_EQ(w.Port(), "COM3") << "the first download port";
    EXPECT_EQ(w.Type(), "UART");
    // The worker runs on its own thread and records its run asynchronously, so the test polls
    // instead of reading Runs() at once.
    ASSERT_TRUE(h.WaitFor([&] { return w.Runs().size() == 1; }));
    const DownloadParam dp = w.Runs()[0];
    const NvParam nv = w.NvRuns()[0];
    EXPECT_EQ(dp.baud, c.baud);
    EXPECT_EQ(dp.dlType, c.dlType);
    // Only PAGES 2 together with MULDIR X yields dlType "MULTI" and folder + "Mul/X/". With PAGES
    // 1 the same MULDIR is ignored.
    EXPECT_EQ(dp.mulPath, c.mulDir ? h.folder.Dir() + c.mulDir : "");
    EXPECT_EQ(dp.appPath, "") << "the worker finds its images itself";
    EXPECT_EQ(dp.bootPath, "");
    EXPECT_EQ(dp.ramPath, "");
    EXPECT_EQ(dp.eraseEFS, c.eraseEfs);
    EXPECT_EQ(dp.eraseISO, c.eraseIso);
    EXPECT_EQ(dp.NEWBOOT, c.newBoot);
    // CHECKSUM, CHECKMATCH and BACKUPQCN stay 0 even in the case that sets them to 1, because the
    // wizard does not read those keys.
    EXPECT_EQ(dp.CHECKSUM, 0);
    EXPECT_EQ(dp.CHECKMATCH, 0);
    EXPECT_EQ(dp.trusted, 0);
    EXPECT_EQ(nv.backupESN, c.esn);
    EXPECT_EQ(nv.backupRF, c.rf);
    EXPECT_EQ(nv.backupORVONV, c.orvoNv);
    EXPECT_EQ(nv.backupQCN, 0);
    EXPECT_EQ(nv.spare, 0);
    EXPECT_EQ(nv.SPC, "739218");

    // Running: Begin and Cancel stay disabled, also when a device comes.
    EXPECT_TRUE(update->IsRunning());
    EXPECT_FALSE(update->BeginButton()->isEnabled());
    EXPECT_FALSE(update->CancelButton()->isEnabled());
    EXPECT_TRUE(update->GetDlgItem(1029)->isHidden());
    EXPECT_FALSE(update->GetDlgItem(1028)->isHidden());
    // A device arriving mid-run is still handled (the call returns 1), but it neither re-enables
    // Begin nor starts a second worker.
    h.LinkPort(4);
    EXPECT_EQ(h.wizard->OnDeviceChange(DBT_DEVICEARRIVAL), 1);
    EXPECT_FALSE(update->BeginButton()->isEnabled());
    EXPECT_EQ(h.workers.size(), 1u);
  }
}

TEST(WizardUpdate, BaudRateIndexOfTheConfigFile) {
  // Every integer key reads 0 when missing: an absent BAUDRATE is index 0.
  const struct {
    const char* value;  // null: no key
    int baud;
  } cases[] = {{nullptr, 460800}, {"0", 460800}, {"1", 115200}, {"2", 230400},
               {"3", 38400},      {"4", 115200}, {"-1", 115200}, {"x", 460800}};
  // One harness serves every case: each case rewrites config.ini and calls ReadConfig directly,
  // without clicking Begin.
  WizardHarness h;
  h.Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "absent");
    ConfigKeys keys;
    if (c.value) keys["FUNCTION/BAUDRATE"] = c.value;
    h.folder.WriteConfig(keys);
    h.Update()->ReadConfig();
    EXPECT_EQ(h.Update()->Params().baud, c.baud);
  }
}

// What a scripted run posts, and what the wizard then shows.
struct OutcomeCase {
  // Names the case for SCOPED_TRACE; body is the script the page's worker runs.
  const char* name;
  ScriptedWorker::Body body;
  bool completes;         // the completion page
  QString shown;          // its version text, or the failure box's error
};

TEST(WizardUpdate, TheWorkersOutcomeLeadsToTheCompletionPageOrTheFailureBox) {
  const OutcomeCase cases[] = {
      {"success",
       [](ScriptedWorker& w) {
         w.Post(WM_DOWNLOADTHREAD_START);
         w.Post(WM_DETECTTHREAD_FOUNDPHONE);
         w.SetTexts("VX200B01", "VX200B01");
         w.Post(WM_DOWNLOADTHREAD_SUCCESS);
         w.Post(WM_DOWNLOADTHREAD_END);
       },
       true, "The operator is complate,the new version is : VX200B01"},
      {"success with an MEID the phone does not take",
       [](ScriptedWorker& w) {
         w.Post(WM_DOWNLOADTHREAD_START);
         w.SetTexts("Wait the phone to restart...", "VX200B02");
         w.Post(WM_DOWNLOADTHREAD_MEITNOTSUP);
         w.Post(WM_DOWNLOADTHREAD_END);
       },
       true, "The operator is complate,the new version is : VX200B02"},
      {"an error",
       [](ScriptedWorker& w) {
         w.Post(WM_DOWNLOADTHREAD_START);
         w.SetTexts("Download fail!");
         w.Post(WM_DOWNLOADTHREAD_ERROR);
         w.Post(WM_DOWNLOADTHREAD_ERROR);
         w.Post(WM_DOWNLOADTHREAD_END);
       },
       false, "Download fail!"},
      {"no phone",
       [](ScriptedWorker& w) {
         w.Post(WM_DOWNLOADTHREAD_START);
         w.SetTexts("Detecting phone...");
         w.Post(WM_DETECTTHREAD_NOPHONE);
         w.Post(WM_DOWNLOADTHREAD_END);
       },
       false, "Can not find phone!"},
      {"a run that ends without its outcome",
       [](ScriptedWorker& w) {
         w.Post(WM_DOWNLOADTHREAD_START);
         w.SetTexts("Switch to download...");
         w.Post(WM_DOWNLOADTHREAD_END);
       },
       false, ""},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A single linked port (2), so exactly one worker is started.
    WizardHarness h({}, {2});
    h.body = c.body;
    h.Open();
    h.ToUpdatePage();
    BoxWatcher ok;
    h.Click(h.Update()->BeginButton());
    ASSERT_EQ(h.workers.size(), 1u);
    // The worker thread must finish first, and events are then pumped so its posted messages reach
    // the page before the checks.
    ASSERT_EQ(h.workers[0]->Wait(5000), WAIT_OBJECT_0);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    if (c.completes) {
      EXPECT_TRUE(ok.seen.empty());
      EXPECT_EQ(h.wizard->CurrentPage(), h.Complete());
      EXPECT_EQ(h.Complete()->VersionText()->text(), c.shown);
      EXPECT_TRUE(h.ends.codes.empty());
      h.Click(h.Complete()->FinishButton());
      EXPECT_FALSE(h.wizard->isVisible()) << "Finish closes the wizard";
      // Finish hides the wizard with a Rejected result and records no end code; only the failure
      // box's OK ends the program.
      EXPECT_EQ(h.wizard->result(), QDialog::Rejected);
    } else {
      ASSERT_EQ(ok.seen.size(), 1u) << "one failure box for a run";
      const BoxSeen& box = ok.seen[0];
      EXPECT_TRUE(box.fail);
      EXPECT_EQ(box.caption, "Fail");
      EXPECT_EQ(box.texts.at(1107), "The operator is fail, please retry.");
      EXPECT_EQ(box.texts.at(1098), c.shown);
      EXPECT_EQ(box.errorColour, RGB(255, 0, 0));
      EXPECT_EQ(box.texts.at(1082), "OK");
      EXPECT_EQ(h.ends.codes, std::vector<int>{-1}) << "OK ends the program";
      // After a failure the wizard stays on the update page.
      EXPECT_EQ(h.wizard->CurrentPage(), h.Update());
    }
  }
}

TEST(WizardUpdate, TheBarFollowsTheProgressOfThePagesOwnWorkerOnly) {
  WizardHarness h({}, {2});
  // stranger shares the page's mailbox but is a different worker object; none of its posts may
  // change the page.
  std::shared_ptr<ScriptedWorker> stranger;
  h.body = [&stranger](ScriptedWorker& w) {
    w.Post(WM_DOWNLOADTHREAD_START);
    for (LPARAM p : {10, 10, 40}) w.Post(WM_DOWNLOADTHREAD_PROGRESS, p);
    // A worker that is not the page's, posting to the page's mailbox.
    stranger->Post(WM_DOWNLOADTHREAD_PROGRESS, 90);
    stranger->Post(WM_DETECTTHREAD_NOPHONE);
  };
  h.Open();
  h.ToUpdatePage();
  // The stranger is made when the page hands out its mailbox.
  CUpdateDlg* update = h.Update();
  // The factory is replaced after the update page is shown but before Begin, so the page's only
  // worker is made here and the stranger is made with it.
  update->SetWorkerFactory([&](const std::string& port, const std::string& type, const plat::MailboxPtr& owner) {
    auto w = std::make_shared<ScriptedWorker>(port, type, owner);
    stranger = std::make_shared<ScriptedWorker>(port, type, owner);
    w->SetBody(h.body);
    h.workers.push_back(w);
    return w;
  });
  std::vector<int> values;
  QObject::connect(update->ProgressBar(), &QProgressBar::valueChanged, [&](int v) { values.push_back(v); });
  BoxWatcher ok;
  h.Click(update->BeginButton());
  ASSERT_EQ(h.workers[0]->Wait(5000), WAIT_OBJECT_0);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  // The two posts of 10 give one valueChanged, because QProgressBar emits only when the value
  // changes. The stranger's 90 is missing.
  EXPECT_EQ(values, (std::vector<int>{10, 40}));
  EXPECT_TRUE(ok.seen.empty());
  // The stranger's NOPHONE neither ends the run nor shows the failure box.
  EXPECT_TRUE(update->IsRunning()) << "no outcome yet";
}

}  // namespace
