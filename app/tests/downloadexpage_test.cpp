/*
 * Tests the Extend download page through a harness over scripted workers. The tests cover the
 * start checks for the RAM loader and the app image, and what a start passes to the worker. They
 * also cover the RAM controls and their stored values, the page's own registry key and history,
 * and where its SPC switch and single-mode layout differ from the Single page. Each test builds an
 * ExHarness from config keys and ports, seeds the registry, calls Create, then clicks controls and
 * reads worker runs, the boxes ModalAnswerer answered and the stored values.
 */
#include "app/downloadexpage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "app/qtcommon/testing/modal.h"
#include "app/tests/pagefixture.h"
#include "engine/common/registryvalues.h"

namespace {

using ExPage = ScriptedPage<CDownloadExPage, CNormalDlThread>;
using ExHarness = PageHarnessT<ExPage, 145>;

// The app history under the Extend page's key, apart from the Single page's list.
const std::string kAppList = std::string(kRegExDownloadPage) + "\\AppFileList";

std::string Stored(const char* value) { return StoredValue(kRegExDownloadPage, value); }

// ---- starting rows ----

struct RamCase {
  const char* name;
  const char* ramSelect;    // registry RAMSELECT; null: none stored
  bool ramPathStored;       // the chosen loader is stored as "Ram path"
  bool loaderGone;          // its file was removed after the start-up
  bool appEntry;            // an application image is in the history
  QString rowMessage;       // empty: the row's worker starts
  std::string expectRam;    // "loader": the chosen file; else empty
  QString startAllMessage;  // empty: Start all starts every row
};

// Each case runs twice on a fresh two-row harness (ports 3 and 4): once with row 1's own button
// and once with Start all.
TEST(DownloadExPageStart, RamFileDecidesTheLoaderOfEveryStart) {
  const RamCase cases[] = {
      {"RamFile clear: the worker searches Ram/ itself, whatever is shown", "0", true, false, true, "", "", ""},
      {"RamFile set: exactly the chosen file", "1", true, false, true, "", "loader", ""},
      {"RamFile set without a path", "1", false, false, true, "Please select a ram file to download!", "",
       "Please select a ram file to download!"},
      {"a loader gone after the choice: only Start all refuses it", "1", true, true, true, "", "loader",
       "Can not find ram file!"},
      {"the RAM loader is checked before the app image", "1", false, false, false,
       "Please select a ram file to download!", "", "Please select a app file to download!"},
      {"the app image is checked after a good RAM loader", "1", true, false, false,
       "Please select a app file to download!", "", "Please select a app file to download!"},
  };
  for (const RamCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool startAll : {false, true}) {
      SCOPED_TRACE(startAll ? "Start all" : "row button");
      ExHarness h({}, {3, 4});
      // The loader is written before Create, so the page's start-up sees it; a loaderGone case
      // deletes it only afterwards.
      const std::string loader = h.folder.Write("Loaders/custom ram.bin", "loader");
      if (c.appEntry) SetHistory(kAppList, {h.Image("a.bin")});
      if (c.ramSelect) RegWriteString(kRegExDownloadPage, "RAMSELECT", c.ramSelect);
      if (c.ramPathStored) RegWriteString(kRegExDownloadPage, "Ram path", loader);
      h.Create();
      if (c.loaderGone) std::remove(loader.c_str());
      // The "old" status shows whether a refused start reset the row.
      h.List()->SetItemText(1, kColStatus, "old");
      ModalAnswerer answers;
      h.StartAndWait(startAll, 1);
      const QString message = startAll ? c.startAllMessage : c.rowMessage;
      if (message.isEmpty()) {
        EXPECT_TRUE(answers.boxes.empty());
        ASSERT_EQ(h.Worker(1)->Runs().size(), 1u);
        // With RAMSELECT "0" the worker gets an empty ramPath even though a path is stored and
        // shown; with "1" it gets the stored file.
        EXPECT_EQ(h.Worker(1)->Runs()[0].ramPath, c.expectRam == "loader" ? loader : "");
        // Start all also runs row 0; the row button leaves it idle.
        EXPECT_EQ(h.Worker(0)->Runs().size(), startAll ? 1u : 0u);
      } else {
        // Start all over two rows still shows its message only once.
        EXPECT_EQ(answers.Texts(), QStringList{message}) << "shown once";
        EXPECT_TRUE(h.Worker(0)->Runs().empty());
        EXPECT_TRUE(h.Worker(1)->Runs().empty());
        // A refused row start has already reset the row; Start all touches no row.
        EXPECT_EQ(h.List()->GetItemText(1, kColStatus), startAll ? "old" : "Unknown");
      }
    }
  }
}

TEST(DownloadExPageStart, TheRestOfAStartIsTheSinglePages) {
  // BAUDRATE "1" gives 115200 below, and with nothing typed the SPC goes out as "739218".
  ExHarness h({{"FUNCTION/BAUDRATE", "1"}, {"FUNCTION/BACKUPORVONV", "1"}, {"FUNCTION/CHECKSUM", "1"}}, {5});
  const std::string app = h.Image("a.bin");
  SetHistory(kAppList, {app});
  h.Create();
  h.ClickRow(0);
  h.WaitWorkers();
  ASSERT_EQ(h.Worker(0)->Runs().size(), 1u);
  const DownloadParam dp = h.Worker(0)->Runs()[0];
  EXPECT_EQ(dp.baud, 115200);
  EXPECT_EQ(dp.appPath, app);
  EXPECT_EQ(dp.CHECKSUM, 1);
  // The NV parameters are recorded apart from the download parameters, in NvRuns.
  EXPECT_EQ(h.Worker(0)->NvRuns()[0].backupORVONV, 1);
  EXPECT_EQ(h.Worker(0)->NvRuns()[0].SPC, "739218");
}

// ---- the RAM loader's controls and what is kept of them ----

TEST(DownloadExPageRam, ChosenLoaderIsShownAndKeptWhenThePageCloses) {
  std::string loader;
  {
    ExHarness h({}, {});
    loader = h.folder.Write("Loaders/mine.bin", "loader");
    h.Create();
    // With nothing stored, RamFile starts clear, Browse is off and the path is empty.
    EXPECT_FALSE(h.page->RamCheck()->isChecked());
    EXPECT_FALSE(h.page->RamBrowse()->isEnabled());
    EXPECT_TRUE(h.page->RamEdit()->text().isEmpty());
    EXPECT_EQ(h.page->RamCheck()->text(), "RamFile");

    // Ticking RamFile enables Browse and writes RAMSELECT "1" at once, without waiting for the
    // page to close.
    h.page->RamCheck()->click();
    EXPECT_TRUE(h.page->RamBrowse()->isEnabled());
    EXPECT_EQ(Stored("RAMSELECT"), "1");
    {
      // A default answerer cancels the file dialog and records its suffix and filters.
      ModalAnswerer cancel;
      h.page->RamBrowse()->click();
      ASSERT_EQ(cancel.fileDialogs.size(), 1u);
      EXPECT_EQ(cancel.fileDialogs[0].defaultSuffix, "bin");
      EXPECT_EQ(cancel.fileDialogs[0].filters, QStringList{"file (*.bin *.mbn)"});
    }
    EXPECT_TRUE(h.page->RamEdit()->text().isEmpty());
    ModalAnswerer choose;
    choose.chooseFile = QString::fromStdString(loader);
    h.page->RamBrowse()->click();
    EXPECT_EQ(h.page->RamEdit()->text().toStdString(), loader);
    EXPECT_EQ(Stored("Ram path"), "<none>") << "kept only when the page closes";
    h.page->RamCheck()->click();
    EXPECT_FALSE(h.page->RamBrowse()->isEnabled());
    EXPECT_EQ(h.page->RamEdit()->text().toStdString(), loader) << "unticking keeps the path";
    EXPECT_EQ(Stored("RAMSELECT"), "0");
    // Closing the page is what writes "Ram path".
    h.page->DestroyWindow();
    EXPECT_EQ(Stored("Ram path"), loader);

    // The next start shows it with RamFile clear; a page closed without a
    // path keeps the stored one.
    auto again = std::make_unique<ExPage>(&h.window);
    // A second page reads the stored path back but leaves RamFile clear, since RAMSELECT was
    // stored as "0".
    again->Create(145, &h.window);
    EXPECT_EQ(again->RamEdit()->text().toStdString(), loader);
    EXPECT_FALSE(again->RamCheck()->isChecked());
    // An empty path at close leaves the stored path as it was.
    again->m_ramPath.clear();
    again->DestroyWindow();
    EXPECT_EQ(Stored("Ram path"), loader);
  }
}

TEST(DownloadExPageRam, StartUpStatesFromConfigAndRegistry) {
  // 135 characters in all (a slash, 130 letters, ".bin"); the case shows such a path is not read
  // back.
  const std::string longPath = "/" + std::string(130, 'r') + ".bin";
  struct Case {
    const char* name;
    bool brokenConfig;
    std::vector<std::pair<const char*, std::string>> registry;
    bool ramChecked, ramBrowseEnabled;
    std::string ramPath;
  } cases[] = {
      {"no values stored", false, {}, false, false, ""},
      {"RamFile and path stored", false, {{"RAMSELECT", "1"}, {"Ram path", "/x/ram.bin"}}, true, true, "/x/ram.bin"},
      {"any text but 1 clears", false, {{"RAMSELECT", "on"}}, false, false, ""},
      {"a path too long to read back", false, {{"Ram path", longPath}}, false, false, ""},
      {"broken config.ini keeps the form's enabled Browse", true, {}, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third argument gives the harness a broken config.ini.
    ExHarness h({}, {}, c.brokenConfig);
    for (const auto& [name, value] : c.registry) RegWriteString(kRegExDownloadPage, name, value);
    h.Create();
    EXPECT_EQ(h.page->RamCheck()->isChecked(), c.ramChecked);
    EXPECT_TRUE(h.page->RamCheck()->isEnabled());
    EXPECT_EQ(h.page->RamBrowse()->isEnabled(), c.ramBrowseEnabled);
    EXPECT_EQ(h.page->RamEdit()->text().toStdString(), c.ramPath);
  }
}

// ---- the page's own key and its differences from the Single page ----

TEST(DownloadExPageChecks, ChecksAndHistoriesUseThePagesOwnKey) {
  // Both pages' histories are seeded, but only the Extend list reaches the combo.
  ExHarness h({}, {});
  const std::string stored = h.Image("old.bin");
  SetHistory(kAppList, {stored});
  SetHistory(std::string(kRegDownloadPage) + "\\AppFileList", {h.Image("single.bin")});
  h.Create();
  EXPECT_EQ(h.page->AppCombo()->count(), 1);
  EXPECT_EQ(h.page->AppCombo()->itemText(0).toStdString(), stored);
  // BOOTSELECT is written only under the Extend key; the Single key has no value, so the read
  // fails.
  h.page->BootCheck()->click();
  EXPECT_EQ(Stored("BOOTSELECT"), "1");
  std::string single = "<none>";
  EXPECT_FALSE(RegReadString(kRegDownloadPage, "BOOTSELECT", single));

  ModalAnswerer choose;
  choose.chooseFile = QString::fromStdString(h.Image("new.bin"));
  // The chosen file goes to the top of the combo and becomes FILE00 of the Extend list when the
  // page closes.
  h.page->AppBrowse()->click();
  EXPECT_EQ(h.page->AppCombo()->itemText(0), choose.chooseFile);
  h.page->DestroyWindow();
  std::string v;
  EXPECT_TRUE(RegReadString(kAppList, "FILE00", v));
  EXPECT_EQ(QString::fromStdString(v), choose.chooseFile);
}

// Where the Extend page's SPC switch differs from the Single page's: the
// same clicks on both.
template <class Harness>
void SpcSwitchAfterBackupClicks(bool extend) {
  // Runs the same clicks on either page type; the extend flag picks the expected differences.
  SCOPED_TRACE(extend ? "Extend page" : "Single page");
  {
    // ESN/MEID on while EFS is set leaves the switch off; a typed code goes
    // back to what the page last read when the last backup goes off (the
    // Single page reads the controls first and keeps it).
    Harness h({}, {});
    // Trace: EFS on then ESN on keeps the switch off; EFS off enables it; the switch is ticked and
    // "4711" typed; ESN off then disables and clears the switch.
    h.Create();
    auto& p = *h.page;
    p.EfsCheck()->click();
    p.EsnCheck()->click();
    EXPECT_FALSE(p.SpcSwitch()->isEnabled());
    p.EfsCheck()->click();
    ASSERT_TRUE(p.SpcSwitch()->isEnabled());
    p.SpcSwitch()->click();
    p.SpcEdit()->setText("4711");
    p.EsnCheck()->click();
    EXPECT_FALSE(p.SpcSwitch()->isEnabled());
    EXPECT_FALSE(p.SpcSwitch()->isChecked());
    EXPECT_EQ(p.SpcEdit()->text(), extend ? "" : "4711");
  }
  {
    // ORVONV stays set while ESN/MEID goes off: the switch, off since the
    // start, stays off here; the Single page turns it on.
    Harness h({{"FUNCTION/BACKUPESN", "1"}, {"FUNCTION/BACKUPORVONV", "1"}}, {});
    // With ESN and ORVONV from config, the switch starts disabled on both pages; ESN off then
    // enables it only on the Single page.
    h.Create();
    ASSERT_FALSE(h.page->SpcSwitch()->isEnabled());
    h.page->EsnCheck()->click();
    EXPECT_EQ(h.page->SpcSwitch()->isEnabled(), !extend);
  }
}

TEST(DownloadExPageChecks, EsnLooksAtItselfAndTheSwitchGoesOffWithoutReadingTheControls) {
  // The Extend harness expects the Extend results; the Single harness is the baseline.
  SpcSwitchAfterBackupClicks<ExHarness>(true);
  SpcSwitchAfterBackupClicks<PageHarness>(false);
}

TEST(DownloadExPageChecks, SingleModeKeysLeaveEveryControlShown) {
  // These keys hide controls on the Single page, but every control here stays shown.
  ExHarness h({{"INTERFACE/PAGES", "1"}, {"FUNCTION/SOFTWARETYPE", "2"}}, {3});
  h.Create();
  for (QWidget* w : std::initializer_list<QWidget*>{h.page->RamCheck(), h.page->AppCombo(), h.page->StartAllButton(),
                                                    h.page->BaudCombo(), h.page->EfsCheck()})
    EXPECT_TRUE(w->isVisibleTo(h.page));
  // Refresh is not moved to (1, 1) as the Single page moves it in this mode.
  EXPECT_NE(h.page->RefreshButton()->pos(), QPoint(1, 1));
}

}  // namespace
