/*
 * Tests the Single download page through PageHarness and scripted workers. The tests cover how a
 * row start fills DownloadParam and NvParam and the image checks made before any start. They also
 * cover Start all, stopping with a second click, the way worker messages change a row's cells, and
 * the running count per row. Other cases cover dropped stale messages, the check boxes and SPC
 * switch, config.ini against the registry store, and the image histories. The last ones cover
 * workers that outlive their page or a refresh. Each test builds a harness from config keys and
 * ports, seeds histories, calls Create, acts, then flushes or waits before reading cells, runs and
 * stored values.
 */
#include "app/downloadpage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "app/filehistory.h"
#include "app/msgbox.h"
#include "app/qtcommon/testing/modal.h"
#include "app/tests/pagefixture.h"
#include "engine/common/registryvalues.h"
#include "engine/common/workermessages.h"
#include "platform/event.h"
#include "platform/timing.h"
#include "platform/registry.h"

namespace {

// The app and boot histories are subkeys of the Single page's registry key.
const std::string kAppList = std::string(kRegDownloadPage) + "\\AppFileList";
const std::string kBootList = std::string(kRegDownloadPage) + "\\BootFileList";

// Lists the combo's texts in order so whole histories compare in one assertion.
QStringList Entries(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// ---- starting a row ----

struct StartCase {
  const char* name;
  ConfigKeys keys;
  std::function<void(PageHarness&)> setup;
  int baud;
  bool app, boot;
  // Expected 0/1 flags of the download parameters.
  int eraseEfs, checksum, newBoot, checkMatch;
  int esn, rf, orvoNv;
  // The expected SPC; "739218" where nothing was typed.
  std::string spc;
};

// Ports 3 and 12 give rows 0 and 1; StartRowAlone starts only row 1 and returns what its worker
// received. The defaults give 460800, the app checked and boot unchecked; BAUDRATE "9" names no
// entry and "fast" is no number, so both fall back to 460800, while a typed "57600" is used as is.
TEST(DownloadPageStart, RowButtonStartsItsWorkerWithThePageChoices) {
  const StartCase cases[] = {
      {"defaults, SPC left empty",
       {{"FUNCTION/ERASEEFS", "1"}, {"FUNCTION/BACKUPESN", "1"}, {"FUNCTION/BACKUPRF", "1"}},
       nullptr, 460800, true, false, 1, 0, 0, 0, 1, 1, 0, "739218"},
      {"boot only, checks from config.ini, SPC typed",
       {{"FUNCTION/APPSELECT", "0"}, {"FUNCTION/BOOTSELECT", "1"}, {"FUNCTION/BAUDRATE", "1"},
        {"FUNCTION/CHECKSUM", "1"}, {"FUNCTION/NEWBOOT", "1"}, {"FUNCTION/CHECKMATCH", "1"},
        {"FUNCTION/BACKUPORVONV", "1"}},
       [](PageHarness& h) { h.page->SpcEdit()->setText("12"); }, 115200, false, true, 0, 1, 1, 1, 0, 0, 1, "12"},
      {"no baud-rate entry chosen", {{"FUNCTION/BAUDRATE", "9"}}, nullptr, 460800, true, false, 0, 0, 0, 0, 0, 0,
       0, "739218"},
      {"a rate typed into the box", {},
       [](PageHarness& h) { h.page->BaudCombo()->setEditText("57600"); }, 57600, true, false, 0, 0, 0, 0, 0, 0, 0,
       "739218"},
      {"a baud box showing no number", {},
       [](PageHarness& h) { h.page->BaudCombo()->setEditText("fast"); }, 460800, true, false, 0, 0, 0, 0, 0, 0, 0,
       "739218"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageHarness h(c.keys, {3, 12});
    const std::string app = h.Image("a.bin"), boot = h.folder.Write("Boot/b.bin", "boot");
    SetHistory(kAppList, {app});
    SetHistory(kBootList, {boot});
    h.Create();
    ASSERT_EQ(h.List()->GetItemCount(), 2);
    // A port number is shown with the COM prefix.
    EXPECT_EQ(h.List()->GetItemText(1, kColPort), "COM12");
    if (c.setup) c.setup(h);
    const RunRecord run = h.StartRowAlone(1);
    const DownloadParam& dp = run.params;
    const NvParam& nv = run.nv;
    EXPECT_EQ(dp.baud, c.baud);
    EXPECT_EQ(dp.appPath, c.app ? app : "");
    EXPECT_EQ(dp.bootPath, c.boot ? boot : "");
    EXPECT_EQ(dp.eraseEFS, c.eraseEfs);
    EXPECT_EQ(dp.CHECKSUM, c.checksum);
    EXPECT_EQ(dp.NEWBOOT, c.newBoot);
    EXPECT_EQ(dp.CHECKMATCH, c.checkMatch);
    // The fields from here on are ones the Single page leaves empty or zero in every case.
    EXPECT_EQ(dp.ramPath, "");
    EXPECT_EQ(dp.mulPath, "");
    EXPECT_EQ(dp.dlType, "");
    EXPECT_EQ(dp.trusted, 0);
    EXPECT_EQ(nv.backupESN, c.esn);
    EXPECT_EQ(nv.backupRF, c.rf);
    EXPECT_EQ(nv.backupORVONV, c.orvoNv);
    EXPECT_EQ(nv.backupQCN, 0);
    EXPECT_EQ(nv.spare, 0);
    EXPECT_EQ(nv.SPC, c.spc);
    // Each row's worker is of type "UART".
    EXPECT_EQ(h.Worker(1)->Type(), "UART");
  }
}

// The typed code reaches the worker's NV run, but after the page closes the store holds no value
// with it, while the backup flag is stored.
TEST(DownloadPageStart, ServiceCodeNeverReachesTheRegistryStore) {
  PageHarness h({{"FUNCTION/BACKUPESN", "1"}}, {4});
  SetHistory(kAppList, {h.Image("a.bin")});
  h.Create();
  h.page->SpcSwitch()->click();
  h.page->SpcEdit()->setText("480913");
  h.page->EsnCheck()->click();
  h.ClickRow(0);
  // WaitWorkers lets the run finish before its NvRuns are read.
  h.WaitWorkers();
  ASSERT_EQ(h.Worker(0)->NvRuns().at(0).SPC, "480913");
  h.page->DestroyWindow();
  EXPECT_FALSE(h.StoreHolds("480913"));
  EXPECT_TRUE(h.StoreHolds("BACKUPESN"));
}

// ---- validation ----

struct ValidationCase {
  const char* name;
  int appCheck, bootCheck;
  bool appEntry, appFile, bootEntry, bootFile;
  QString message;  // empty: the worker starts
};

// Each case through the row's button and through Start all, which checks the
// choices once for every row.
TEST(DownloadPageStart, ImageChoicesAreCheckedBeforeAnythingStarts) {
  // "app fails first" shows that the app is checked before the boot image, and "nothing checked"
  // shows that the worker starts with no image at all.
  const ValidationCase cases[] = {
      {"app chosen", 1, 0, true, true, false, false, ""},
      {"no app entry", 1, 0, false, false, true, true, "Please select a app file to download!"},
      {"app file gone", 1, 0, true, false, false, false, "Can not find app file!"},
      {"no boot entry", 0, 1, true, true, false, false, "Please select a boot file to download!"},
      {"boot file gone", 1, 1, true, true, true, false, "Can not find boot file!"},
      {"app fails first", 1, 1, false, false, false, false, "Please select a app file to download!"},
      {"nothing checked", 0, 0, false, false, false, false, ""},
  };
  for (const auto& c : cases) {
    for (const bool startAll : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (startAll ? ", Start all" : ", row button"));
      PageHarness h({{"FUNCTION/APPSELECT", std::to_string(c.appCheck)},
                     {"FUNCTION/BOOTSELECT", std::to_string(c.bootCheck)}},
                    {5});
      const std::string app = h.Image("a.bin"), boot = h.folder.Write("Boot/b.bin", "boot");
      if (c.appEntry) SetHistory(kAppList, {app});
      if (c.bootEntry) SetHistory(kBootList, {boot});
      h.Create();
      // The files are deleted after Create, so the history entries stay while the files are gone.
      if (!c.appFile) std::remove(app.c_str());
      if (!c.bootFile) std::remove(boot.c_str());
      // A row that showed an earlier result is reset before the row's checks.
      h.List()->SetItemText(0, kColStatus, "old");
      // A progress of 70 shows whether the bar is reset to 0.
      h.List()->SetItemProgress(0, kColProgress, true, "", 70);
      ModalAnswerer answers;
      h.StartAndWait(startAll, 0);
      if (c.message.isEmpty()) {
        EXPECT_TRUE(answers.boxes.empty());
        EXPECT_EQ(h.Worker(0)->Runs().size(), 1u);
      } else {
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text, c.message);
        EXPECT_EQ(answers.boxes[0].caption, "Parvo");
        EXPECT_TRUE(h.Worker(0)->Runs().empty());
      }
      // Start all refused by a check touches no row, so the reset is checked only for the row
      // button or a start that went ahead.
      if (!startAll || c.message.isEmpty()) {
        EXPECT_EQ(h.List()->GetItemText(0, kColStatus), "Unknown");
        EXPECT_EQ(h.List()->GetCell(0, kColProgress)->progressPos, 0);
      }
    }
  }
}

TEST(DownloadPageStart, StartAllChecksOnceThenStartsEveryRow) {
  {
    // Two rows and no app history: one box, and neither worker runs.
    PageHarness h({}, {1, 2});
    h.Create();
    ModalAnswerer answers;
    h.page->StartAllButton()->click();
    h.Flush();
    EXPECT_EQ(answers.Texts(), QStringList{"Please select a app file to download!"});
    EXPECT_TRUE(h.Worker(0)->Runs().empty());
    EXPECT_TRUE(h.Worker(1)->Runs().empty());
  }
  PageHarness h({}, {1, 2});
  SetHistory(kAppList, {h.Image("a.bin")});
  h.Create();
  // With an app entry, one Start all click runs both rows' workers once.
  h.page->StartAllButton()->click();
  h.WaitWorkers();
  EXPECT_EQ(h.Worker(0)->Runs().size(), 1u);
  EXPECT_EQ(h.Worker(1)->Runs().size(), 1u);
}

TEST(DownloadPageStart, SecondClickBeforeStartArrivesStopsTheWorker) {
  PageHarness h({}, {6});
  SetHistory(kAppList, {h.Image("a.bin")});
  h.Create();
  // The worker waits for its stop event, as a run waiting on the phone does.
  h.Worker(0)->SetBody([](ScriptedWorker& w) { plat::WaitForSingleObject(w.StopEvent(), 5000); });
  // The first click starts the run; the second, before START is handled, must set the stop event,
  // so Wait returns within 2 s.
  h.ClickRow(0);
  ASSERT_TRUE(h.Worker(0)->IsRunning());
  h.ClickRow(0);
  EXPECT_EQ(h.Worker(0)->Wait(2000), WAIT_OBJECT_0);
  const ListCell* button = h.List()->GetCell(0, kColButton);
  EXPECT_EQ(button->buttonText, "Start");
  EXPECT_FALSE(button->enabled) << "until the worker's END";
}

// ---- the workers' messages ----

struct Post {
  // Each Post carries a message id, an lParam and the texts the worker reports with it.
  UINT msg;
  LPARAM lParam = 0;
  std::string status = {}, version = {}, product = {};
  std::uint32_t esn = 0;
};

// The row's expected state after the script: status text and colour, bar position and colour,
// identity columns, button, busy state and beep count.
struct ScriptCase {
  const char* name;
  std::vector<Post> posts;
  QString status;
  COLORREF statusColour;
  int progress;
  COLORREF barColour;
  QString esn, version, product;
  QString button;
  bool buttonEnabled;
  bool busy;
  unsigned beeps;
};

TEST(DownloadPageMessages, ScriptsLeaveTheRowAsTheWorkerReported) {
  // Black marks a running status, red an error and green a success; a running bar uses the system
  // highlight colour.
  const COLORREF black = RGB(0, 0, 0), red = RGB(255, 0, 0), green = RGB(0, 128, 0);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const ScriptCase cases[] = {
      {"start", {{WM_DOWNLOADTHREAD_START}}, "Unknown", black, 0, highlight, "Unknown", "Unknown", "Unknown",
       "Start", false, true, 0},
      {"identity and progress",
       {{WM_DOWNLOADTHREAD_START},
        {WM_DETECTTHREAD_FOUNDPHONE},
        {WM_DOWNLOADTHREAD_GETESNMEID, 0, "", "", "", 0x8A01C3F2},
        {WM_DETECTTHREAD_GETVERSION, 0, "", ""},
        {WM_DETECTTHREAD_GETTYPE, 0, "", "", "K310"},
        {WM_DOWNLOADTHREAD_PROGRESS, 42},
        {WM_DOWNLOADTHREAD_STATUS, 0, "Downloading app(0x1000/0x8000)..."}},
       "Downloading app(0x1000/0x8000)...", black, 42, highlight, "0x8A01C3F2", "Unknown", "K310", "Start", false,
       true, 0},
      {"found phone", {{WM_DOWNLOADTHREAD_START}, {WM_DETECTTHREAD_FOUNDPHONE}}, "Found phone!", black, 0,
       highlight, "Unknown", "Unknown", "Unknown", "Start", false, true, 0},
      {"error",
       {{WM_DOWNLOADTHREAD_START}, {WM_DOWNLOADTHREAD_PROGRESS, 30}, {WM_DOWNLOADTHREAD_ERROR, 0, "Load dll fail!"},
        {WM_DOWNLOADTHREAD_END}},
       "Load dll fail!", red, 30, red, "Unknown", "Unknown", "Unknown", "Start", true, false, 0},
      {"success",
       {{WM_DOWNLOADTHREAD_START}, {WM_DETECTTHREAD_GETVERSION, 0, "", "KT4BE800"},
        {WM_DOWNLOADTHREAD_SUCCESS, 0, "KT4BE800"}, {WM_DOWNLOADTHREAD_END}},
       "Download successfully!", green, 100, green, "Unknown", "KT4BE800", "Unknown", "Start", true, false, 1},
      {"MEID not supported", {{WM_DOWNLOADTHREAD_START}, {WM_DOWNLOADTHREAD_MEITNOTSUP}, {WM_DOWNLOADTHREAD_END}},
       "Download successfully but Meid Not Support!", green, 100, green, "Unknown", "Unknown", "Unknown", "Start",
       true, false, 1},
      {"no phone",
       {{WM_DOWNLOADTHREAD_START}, {WM_DOWNLOADTHREAD_GETESNMEID, 0, "", "", "", 1},
        {WM_DETECTTHREAD_NOPHONE}, {WM_DOWNLOADTHREAD_END}},
       "Can not find phone!", red, 0, red, "Unknown", "Unknown", "Unknown", "Start", true, false, 0},
      {"wait", {{WM_DOWNLOADTHREAD_START}, {WM_DOWNLOADTHREAD_WAIT}}, "Unknown", black, 0, highlight, "Unknown",
       "Unknown", "Unknown", "Stop", false, true, 0},
      {"continue", {{WM_DOWNLOADTHREAD_START}, {WM_DOWNLOADTHREAD_WAIT}, {WM_DOWNLOADTHREAD_CONTINUE}}, "Unknown",
       black, 0, highlight, "Unknown", "Unknown", "Unknown", "Stop", false, true, 0},
      {"end after wait", {{WM_DOWNLOADTHREAD_START}, {WM_DOWNLOADTHREAD_WAIT}, {WM_DOWNLOADTHREAD_END}}, "Unknown",
       black, 0, highlight, "Unknown", "Unknown", "Unknown", "Start", true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ports 7 and 8; the script goes to row 1 and row 0 must stay untouched.
    PageHarness h({}, {7, 8});
    h.Create();
    // Takes the beeps counted so far, so the later count covers only this script.
    TakeBeepCount();
    auto w = h.Worker(1);
    for (const Post& p : c.posts) {
      // The texts are set before each post so that message carries them.
      w->SetTexts(p.status, p.version, p.product, p.esn);
      w->Post(p.msg, p.lParam);
      // Each message is handled before the next one is posted.
      h.Flush();
    }
    CListCtrlEx* list = h.List();
    EXPECT_EQ(list->GetItemText(1, kColStatus), c.status);
    EXPECT_EQ(list->GetCell(1, kColStatus)->text, c.statusColour);
    EXPECT_EQ(list->GetCell(1, kColProgress)->progressPos, c.progress);
    EXPECT_EQ(list->GetCell(1, kColProgress)->text, c.barColour);
    EXPECT_EQ(list->GetItemText(1, kColEsn), c.esn);
    EXPECT_EQ(list->GetItemText(1, kColVersion), c.version);
    EXPECT_EQ(list->GetItemText(1, kColProduct), c.product);
    EXPECT_EQ(list->GetCell(1, kColButton)->buttonText, c.button);
    EXPECT_EQ(list->GetCell(1, kColButton)->enabled, c.buttonEnabled);
    EXPECT_EQ(h.page->StartAllButton()->isEnabled(), !c.busy);
    EXPECT_EQ(h.page->RefreshButton()->isEnabled(), !c.busy);
    EXPECT_EQ(TakeBeepCount(), c.beeps);
    EXPECT_EQ(list->GetItemText(0, kColStatus), "Unknown") << "the other row is untouched";
  }
}

// RunningCount counts rows, not messages: a second START or an END of an idle row leaves it as it
// was.
TEST(DownloadPageMessages, RunningStateIsKeptPerRow) {
  PageHarness h({}, {7, 8});
  h.Create();
  auto a = h.Worker(0), b = h.Worker(1);
  auto post = [&](const std::shared_ptr<ScriptedWorker>& w, UINT m) {
    w->Post(m);
    h.Flush();
  };
  post(a, WM_DOWNLOADTHREAD_START);
  post(a, WM_DOWNLOADTHREAD_START);  // a repeated START counts once
  post(b, WM_DOWNLOADTHREAD_START);
  post(b, WM_DOWNLOADTHREAD_END);
  post(b, WM_DOWNLOADTHREAD_END);  // an END of an idle row changes nothing
  EXPECT_EQ(h.page->RunningCount(), 1);
  EXPECT_FALSE(h.page->RefreshButton()->isEnabled()) << "row 0 still flashes";
  post(a, WM_DOWNLOADTHREAD_END);
  EXPECT_EQ(h.page->RunningCount(), 0);
  EXPECT_TRUE(h.page->RefreshButton()->isEnabled());
  EXPECT_TRUE(h.page->StartAllButton()->isEnabled());
}

TEST(DownloadPageMessages, MessagesOfReplacedWorkersAndStrangersAreDropped) {
  PageHarness h({}, {7});
  h.Create();
  auto old = h.Worker(0);
  // The old worker's START is still queued when Refresh replaces the worker.
  old->Post(WM_DOWNLOADTHREAD_START);  // queued, not yet handled
  h.page->RefreshButton()->click();
  ASSERT_NE(h.Worker(0), old);
  old->Post(WM_DOWNLOADTHREAD_START);
  old->Post(WM_DOWNLOADTHREAD_ERROR);
  // Messages from the replaced worker change nothing: the page is not busy and the row keeps
  // "Unknown".
  h.Flush();
  EXPECT_TRUE(h.page->RefreshButton()->isEnabled());
  EXPECT_EQ(h.List()->GetItemText(0, kColStatus), "Unknown");

  // Another sender speaking for the row, a port without a row, a click on a
  // row that does not exist.
  h.page->WorkerMailbox()->Post(WM_DOWNLOADTHREAD_START, 7, 0, 0xBAD);
  h.page->WorkerMailbox()->Post(WM_DOWNLOADTHREAD_START, 99, 0, reinterpret_cast<std::uintptr_t>(h.Worker(0).get()));
  h.page->PostMessage(WM_LISTCTRL_BUTTON_CLICK, 5, 0);
  h.page->PostMessage(WM_LISTCTRL_BUTTON_CLICK, static_cast<WPARAM>(-1), 0);
  h.Flush();
  EXPECT_EQ(h.page->RunningCount(), 0);
  EXPECT_TRUE(h.page->RefreshButton()->isEnabled());
}

// ---- the check boxes ----

TEST(DownloadPageChecks, SpcSwitchFollowsEfsAndTheBackupChecks) {
  // The switch needs a backup check on and EFS erase off. Unticking it clears and disables the
  // edit, losing no backup disables and unticks it, and RF on enables it until EFS goes on again.
  PageHarness h({{"FUNCTION/ERASEEFS", "1"}}, {});
  h.Create();
  CDownloadPage& p = *h.page;
  ASSERT_TRUE(p.EfsCheck()->isChecked());
  p.EsnCheck()->click();
  EXPECT_FALSE(p.SpcSwitch()->isEnabled()) << "EFS erase is on";
  p.EfsCheck()->click();
  EXPECT_TRUE(p.SpcSwitch()->isEnabled());
  EXPECT_TRUE(p.SpcEdit()->isEnabled());
  p.SpcSwitch()->click();
  EXPECT_TRUE(p.SpcSwitch()->isChecked());
  p.SpcEdit()->setText("123");
  p.SpcSwitch()->click();
  EXPECT_FALSE(p.SpcEdit()->isEnabled());
  EXPECT_TRUE(p.SpcEdit()->text().isEmpty());
  p.SpcSwitch()->click();
  p.EsnCheck()->click();  // no backup left
  EXPECT_FALSE(p.SpcSwitch()->isEnabled());
  EXPECT_FALSE(p.SpcEdit()->isEnabled());
  EXPECT_FALSE(p.SpcSwitch()->isChecked());
  p.RfCheck()->click();
  EXPECT_TRUE(p.SpcSwitch()->isEnabled());
  p.EfsCheck()->click();
  EXPECT_FALSE(p.SpcSwitch()->isEnabled());

  // Each check writes its value at once as "1" or "0".
  std::string v;
  EXPECT_TRUE(RegReadString(kRegDownloadPage, "ERASEEFS", v));
  EXPECT_EQ(v, "1");
  EXPECT_TRUE(RegReadString(kRegDownloadPage, "BACKUPRF", v));
  EXPECT_EQ(v, "1");
  EXPECT_TRUE(RegReadString(kRegDownloadPage, "BACKUPESN", v));
  EXPECT_EQ(v, "0");
}

// The app check starts on with its combo enabled; unticking disables the combo and Browse, ticking
// boot enables its combo, and both values are stored at once.
TEST(DownloadPageChecks, ImageChecksEnableTheirChoicesAndAreRemembered) {
  PageHarness h({}, {});
  h.Create();
  EXPECT_TRUE(h.page->AppCombo()->isEnabled());
  h.page->AppCheck()->click();
  EXPECT_FALSE(h.page->AppCombo()->isEnabled());
  EXPECT_FALSE(h.page->AppBrowse()->isEnabled());
  h.page->BootCheck()->click();
  EXPECT_TRUE(h.page->BootCombo()->isEnabled());
  std::string v;
  EXPECT_TRUE(RegReadString(kRegDownloadPage, "APPSELECT", v));
  EXPECT_EQ(v, "0");
  EXPECT_TRUE(RegReadString(kRegDownloadPage, "BOOTSELECT", v));
  EXPECT_EQ(v, "1");
}

// ---- config.ini, the registry store and the histories ----

TEST(DownloadPageConfig, ConfigFileAndRegistryStoreSetTheControls) {
  // "single page" keeps EFS checked but disabled. A broken config ignores its ESNCHECK and
  // BAUDRATE. Stored APPSELECT beats APPCOMBO, and a stored "yes" clears EFS because only "1" sets
  // it.
  struct Case {
    const char* name;
    ConfigKeys keys;
    bool broken;
    std::vector<std::pair<std::string, std::string>> registry;
    bool efsChecked, efsEnabled, appChecked, appComboEnabled, bootComboEnabled, esnEnabled;
    int baudIndex;
  } cases[] = {
      {"defaults", {}, false, {}, false, true, true, true, false, true, 0},
      {"single page", {{"INTERFACE/PAGES", "1"}, {"FUNCTION/ERASEEFS", "1"}}, false, {}, true, false, true, true,
       false, true, 0},
      {"broken config", {{"INTERFACE/ESNCHECK", "0"}, {"FUNCTION/BAUDRATE", "2"}}, true, {}, true, false, true,
       true, false, true, 0},
      {"interface flags",
       {{"INTERFACE/APPCOMBO", "0"}, {"INTERFACE/BOOTCOMBO", "1"}, {"INTERFACE/ESNCHECK", "0"},
        {"FUNCTION/BAUDRATE", "3"}},
       false, {}, false, true, true, false, true, false, 3},
      {"registry wins", {{"INTERFACE/APPCOMBO", "0"}}, false, {{"APPSELECT", "1"}, {"ERASEEFS", "1"}}, true, true,
       true, true, false, true, 0},
      {"registry clears", {{"FUNCTION/ERASEEFS", "1"}}, false, {{"APPSELECT", "0"}, {"ERASEEFS", "yes"}}, false,
       true, false, false, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageHarness h(c.keys, {}, c.broken);
    for (const auto& [name, value] : c.registry) RegWriteString(kRegDownloadPage, name, value);
    h.Create();
    EXPECT_EQ(h.page->EfsCheck()->isChecked(), c.efsChecked);
    EXPECT_EQ(h.page->EfsCheck()->isEnabled(), c.efsEnabled);
    EXPECT_EQ(h.page->AppCheck()->isChecked(), c.appChecked);
    EXPECT_EQ(h.page->AppCombo()->isEnabled(), c.appComboEnabled);
    EXPECT_EQ(h.page->BootCombo()->isEnabled(), c.bootComboEnabled);
    EXPECT_EQ(h.page->EsnCheck()->isEnabled(), c.esnEnabled);
    EXPECT_EQ(h.page->BaudCombo()->currentIndex(), c.baudIndex);
    // The SPC switch and edit start disabled in every case.
    EXPECT_FALSE(h.page->SpcSwitch()->isEnabled());
    EXPECT_FALSE(h.page->SpcEdit()->isEnabled());
  }
}

TEST(DownloadPageConfig, SimpleModeShowsOnlyRefreshAndTheList) {
  // Simple mode puts Refresh at (1, 1) and the list 5 pixels below it.
  PageHarness h({{"INTERFACE/PAGES", "1"}, {"FUNCTION/SOFTWARETYPE", "2"}}, {3});
  h.Create();
  QPushButton* refresh = h.page->RefreshButton();
  EXPECT_EQ(refresh->pos(), QPoint(1, 1));
  EXPECT_EQ(h.List()->pos(), QPoint(1, refresh->height() + 5));
  for (QWidget* w : std::initializer_list<QWidget*>{h.page->AppCheck(), h.page->AppCombo(), h.page->StartAllButton(),
                                                    h.page->BaudCombo(), h.page->EfsCheck(), h.page->SpcEdit()})
    EXPECT_FALSE(w->isVisibleTo(h.page));
  EXPECT_TRUE(refresh->isVisibleTo(h.page));
  EXPECT_TRUE(h.List()->isVisibleTo(h.page));
}

TEST(DownloadPageConfig, HistoriesKeepElevenAndShowTheTenThatStillOpen) {
  // Eleven entries are stored and f3's file is deleted. APPFILE "fresh" names App/fresh.bin, which
  // goes on top of FILE00..FILE09 less f3, giving ten entries. Saved back, fresh is FILE00 and f9
  // moves up to FILE09.
  PageHarness h({{"FUNCTION/APPFILE", "fresh"}}, {});
  std::vector<std::string> paths;
  for (int i = 0; i < 11; ++i) paths.push_back(h.Image("f" + std::to_string(i) + ".bin"));
  std::remove(paths[3].c_str());
  SetHistory(kAppList, paths);
  h.folder.Write("App/fresh.bin", "x");
  h.Create();
  // FILE00..FILE09 less the one whose file went, then the configured image on top.
  QStringList expected{QString::fromStdString(h.folder.Dir() + "App/fresh.bin")};
  for (int i = 0; i < 10; ++i)
    if (i != 3) expected << QString::fromStdString(paths[i]);
  EXPECT_EQ(Entries(h.page->AppCombo()), expected);
  EXPECT_EQ(h.page->AppCombo()->currentIndex(), 0);

  h.page->DestroyWindow();
  plat::RegistryStore store;
  std::string v;
  EXPECT_TRUE(store.ReadValue(kAppList, "FILE09", v));
  EXPECT_EQ(v, paths[9]);
  EXPECT_TRUE(store.ReadValue(kAppList, "FILE00", v));
  EXPECT_EQ(v, h.folder.Dir() + "App/fresh.bin");
}

// A path already in the list moves to the top with the count kept at 11, so "4.bin" goes first and
// "10.bin" stays last. A new path pushes out the last entry, so "9.bin" becomes last. Matching is
// by exact text.
TEST(DownloadPageConfig, ChosenPathGoesToTheTopOnce) {
  QComboBox c;
  for (int i = 0; i < 11; ++i) c.addItem(QString("/img/%1.bin").arg(i));
  AddChosenPath(&c, "/img/4.bin");
  EXPECT_EQ(c.count(), 11);
  EXPECT_EQ(c.itemText(0), "/img/4.bin");
  EXPECT_EQ(c.itemText(10), "/img/10.bin");
  AddChosenPath(&c, "/img/new.bin");
  EXPECT_EQ(c.count(), 11);
  EXPECT_EQ(c.itemText(0), "/img/new.bin");
  EXPECT_EQ(c.itemText(10), "/img/9.bin") << "the oldest went";
  AddChosenPath(&c, "/img/1");
  EXPECT_EQ(c.itemText(0), "/img/1");
  EXPECT_TRUE(Entries(&c).contains("/img/1.bin")) << "a longer name is another file";
}

// ---- workers that do not end ----

TEST(DownloadPageWorkers, WorkerThatOutlastsItsPageIsKeptUntilItEnds) {
  // The event that lets the stuck run go on once the page is gone.
  HANDLE release = plat::CreateEvent();
  std::weak_ptr<ScriptedWorker> watch;
  {
    PageHarness h({}, {9});
    SetHistory(kAppList, {h.Image("a.bin")});
    h.Create();
    // A run stuck outside every wait that a stop reaches.
    h.Worker(0)->SetBody([release](ScriptedWorker& w) {
      plat::WaitForSingleObject(release, 10000);
      w.SetTexts("late");
      w.Post(WM_DOWNLOADTHREAD_END);
    });
    // The weak pointer sees when the last owner of the worker lets go.
    watch = h.Worker(0);
    h.ClickRow(0);
  }
  EXPECT_FALSE(watch.expired()) << "the page let go, the run holds on";
  plat::SetEvent(release);
  // Polls up to 500 x 10 ms, 5 s, for the run's end to free the worker.
  for (int i = 0; i < 500 && !watch.expired(); ++i) plat::Sleep(10);
  EXPECT_TRUE(watch.expired());
  plat::CloseHandle(release);
}

// Refresh replaces the worker at once and sets the old one's stop event, so the old run ends
// within 2 s.
TEST(DownloadPageWorkers, RefreshTellsAWorkerThatDoesNotEndToStop) {
  PageHarness h({}, {9});
  SetHistory(kAppList, {h.Image("a.bin")});
  h.Create();
  // Started, its START not yet handled, waiting on the phone until stopped.
  h.Worker(0)->SetBody([](ScriptedWorker& w) { plat::WaitForSingleObject(w.StopEvent(), 10000); });
  auto old = h.Worker(0);
  h.ClickRow(0);
  ASSERT_TRUE(old->IsRunning());
  h.page->RefreshButton()->click();
  EXPECT_NE(h.Worker(0), old);
  EXPECT_EQ(old->Wait(2000), WAIT_OBJECT_0) << "the old run ended by itself";
}

}  // namespace
