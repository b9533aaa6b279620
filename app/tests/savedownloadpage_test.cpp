/*
 * Tests the saved-image download page with scripted workers of the CCorvexThread class. When a row
 * starts, each worker receives the folder edit's text with surrounding blanks trimmed, or the page
 * refuses with one message box. The backup checks reach the worker's NvParam. A row that reported
 * an error stays disabled until its end message arrives. The checks and the folder are kept in the
 * page's registry key, never taken from config.ini.
 */
#include "app/savedownloadpage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/qtcommon/testing/modal.h"
#include "app/tests/pagefixture.h"
#include "engine/common/registryvalues.h"
#include "engine/common/workermessages.h"

namespace {

using SavePage = ScriptedPage<CSaveDownloadPage, CCorvexThread>;
using SaveHarness = PageHarnessT<SavePage, 1102>;

std::string Stored(const char* value) { return StoredValue(kRegSaveDownloadPage, value); }

// ---- starting rows ----

struct FolderCase {
  const char* name;
  QString typed;
  std::string given;  // what the workers get; empty: refused with the message
};

TEST(SaveDownloadPageStart, TheFolderReachesTheWorkersTrimmedAndAsTyped) {
  const FolderCase cases[] = {
      {"typed without a separator", "  /data/saved set\t", "/data/saved set"},
      {"typed with one", "/data/saved/", "/data/saved/"},
      {"a folder that does not exist is the worker's to find", "/no/such/folder", "/no/such/folder"},
      {"empty", "", ""},
      {"blanks only", "   ", ""},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs twice on a fresh harness with three rows: once through row 2's button and
    // once through Start all.
    for (bool startAll : {false, true}) {
      SCOPED_TRACE(startAll ? "Start all" : "row button");
      SaveHarness h({}, {3, 4, 5});
      h.Create();
      h.page->FolderEdit()->setText(c.typed);
      // "old" is a marker that shows whether row 2 was reset before starting.
      h.List()->SetItemText(2, kColStatus, "old");
      ModalAnswerer answers;
      h.StartAndWait(startAll, 2);
      if (c.given.empty()) {
        EXPECT_EQ(answers.Texts(), QStringList{"Please select the right path!"}) << "shown once";
        for (int row : {0, 1, 2}) EXPECT_TRUE(h.Worker(row)->Records().empty());
        EXPECT_EQ(h.List()->GetItemText(2, kColStatus), "old") << "the row was not reset";
        continue;
      }
      EXPECT_TRUE(answers.boxes.empty());
      for (int row : {0, 1, 2}) {
        const auto records = h.Worker(row)->Records();
        // A button start runs only row 2, while Start all runs each row once; for example,
        // startAll false on row 0 expects no record.
        ASSERT_EQ(records.size(), startAll || row == 2 ? 1u : 0u) << row;
        if (!records.empty()) {
          EXPECT_EQ(records[0].folder, c.given);
        }
      }
      // A row that starts has its status reset from "old" to "Unknown".
      EXPECT_EQ(h.List()->GetItemText(2, kColStatus), "Unknown");
    }
  }
}

TEST(SaveDownloadPageStart, BackupChecksGoToTheWorkerWithTheDefaultCode) {
  SaveHarness h({}, {3});
  h.Create();
  h.page->FolderEdit()->setText("/set");
  h.page->EsnCheck()->click();
  h.page->OrvoNvCheck()->click();
  h.ClickRow(0);
  h.WaitWorkers();
  h.page->EsnCheck()->click();
  h.page->RfCheck()->click();
  h.ClickRow(0);
  h.WaitWorkers();
  const auto records = h.Worker(0)->Records();
  ASSERT_EQ(records.size(), 2u);
  // Columns are ESN, RF, ORVONV. The first run has ESN and ORVONV ticked; the second has ESN
  // cleared and RF ticked, with ORVONV still on. This shows the checks are read again at each
  // start.
  const int expected[2][3] = {{1, 0, 1}, {0, 1, 1}};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const NvParam& nv = records[static_cast<size_t>(run)].nv;
    EXPECT_EQ(nv.backupESN, expected[run][0]);
    EXPECT_EQ(nv.backupRF, expected[run][1]);
    EXPECT_EQ(nv.backupORVONV, expected[run][2]);
    EXPECT_EQ(nv.backupQCN, 0);
    EXPECT_EQ(nv.SPC, "739218");
  }
}

TEST(SaveDownloadPageStart, AFailedRowWaitsForItsEnd) {
  SaveHarness h({}, {3});
  h.Create();
  // The worker's posts are made by hand here, and Flush has the page handle them in order.
  auto w = h.Worker(0);
  w->Post(WM_DOWNLOADTHREAD_START);
  // The status text is set before ERROR, so the row shows it once the error is handled.
  w->SetTexts("Read the save file fail!");
  w->Post(WM_DOWNLOADTHREAD_ERROR);
  h.Flush();
  EXPECT_FALSE(h.List()->GetCell(0, kColButton)->enabled);
  EXPECT_EQ(h.List()->GetItemText(0, kColStatus), "Read the save file fail!");
  w->Post(WM_DOWNLOADTHREAD_END);
  h.Flush();
  EXPECT_TRUE(h.List()->GetCell(0, kColButton)->enabled);
}

// ---- what is kept, and what config.ini does not touch ----

TEST(SaveDownloadPageSettings, ChecksAndFolderSurviveARestartWithoutConfig) {
  std::string folder;
  {
    // config.ini would set every backup option: the page reads none of it.
    SaveHarness h({{"FUNCTION/BACKUPESN", "1"}, {"FUNCTION/BACKUPRF", "1"}, {"INTERFACE/ESNCHECK", "0"}}, {});
    folder = h.folder.Dir() + "sets/first";
    // Writing a file under the folder makes the folder exist for the dialog to return.
    h.folder.Write("sets/first/x_save.bin", "image");
    h.Create();
    // The config.ini keys would tick ESN and RF, yet every box starts unticked and enabled.
    for (QCheckBox* box : {h.page->EsnCheck(), h.page->RfCheck(), h.page->OrvoNvCheck()}) {
      EXPECT_FALSE(box->isChecked());
      EXPECT_TRUE(box->isEnabled());
    }
    EXPECT_TRUE(h.page->FolderEdit()->text().isEmpty());
    EXPECT_EQ(h.page->FolderBrowse()->text(), "Browse...");
    h.page->RfCheck()->click();
    // A click stores BACKUPRF at once, while the untouched ESN check leaves no value at all.
    EXPECT_EQ(Stored("BACKUPRF"), "1");
    EXPECT_EQ(Stored("BACKUPESN"), "<none>");
    {
      ModalAnswerer cancel;
      h.page->FolderBrowse()->click();
      ASSERT_EQ(cancel.fileDialogs.size(), 1u);
      EXPECT_TRUE(cancel.fileDialogs[0].folders);
      EXPECT_EQ(cancel.fileDialogs[0].title, "Select Path");
    }
    ModalAnswerer choose;
    choose.chooseFile = QString::fromStdString(folder);
    h.page->FolderBrowse()->click();
    // The chosen folder gets a trailing "/" added.
    EXPECT_EQ(h.page->FolderEdit()->text().toStdString(), folder + "/");
    EXPECT_EQ(Stored("path"), "<none>") << "kept when the page closes";
    h.page->DestroyWindow();
    EXPECT_EQ(Stored("path"), folder + "/");

    // The next start; a page closed with an empty folder keeps the stored one.
    SavePage again(&h.window);
    // A second page on the same window reads what the first one stored.
    again.Create(1102, &h.window);
    EXPECT_TRUE(again.RfCheck()->isChecked());
    EXPECT_FALSE(again.EsnCheck()->isChecked());
    EXPECT_EQ(again.FolderEdit()->text().toStdString(), folder + "/");
    again.m_folder.clear();
    again.DestroyWindow();
    EXPECT_EQ(Stored("path"), folder + "/");
  }
}

TEST(SaveDownloadPageSettings, StoredValuesAsTheyAreRead) {
  // "/" plus 127 'f' makes 128 characters; substr(1) leaves 127.
  const std::string longFolder = "/" + std::string(127, 'f');
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> registry;
    bool esn, rf, orvoNv;
    std::string folder;
  } cases[] = {
      {"exactly 1 sets a check", {{"BACKUPESN", "1"}, {"BACKUPRF", "yes"}, {"BACKUPORVONV", "1"}}, true, false,
       true, ""},
      {"a folder of 127 characters", {{"path", longFolder.substr(1)}}, false, false, false, longFolder.substr(1)},
      {"a folder of 128 characters is not restored", {{"path", longFolder}}, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The config.ini here has no valid code line, and the page still reads these stored values.
    SaveHarness h({}, {}, true);
    // The values are written before Create, because the page reads them while it is being created.
    for (const auto& [name, value] : c.registry) RegWriteString(kRegSaveDownloadPage, name, value);
    h.Create();
    EXPECT_EQ(h.page->EsnCheck()->isChecked(), c.esn);
    EXPECT_EQ(h.page->RfCheck()->isChecked(), c.rf);
    EXPECT_EQ(h.page->OrvoNvCheck()->isChecked(), c.orvoNv);
    EXPECT_EQ(h.page->FolderEdit()->text().toStdString(), c.folder);
  }
}

}  // namespace
