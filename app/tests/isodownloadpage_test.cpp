/*
 * Exercises the ISO download page through a harness whose scripted workers record each job instead
 * of talking to a phone. A harness is built from config keys and a list of row numbers, registry
 * values are written next, and Create builds the page so that it reads them at start-up. The tests
 * check which ISO flag and path reach the workers, the messages that stop a start, how a row
 * recovers after a worker error, and which control states come from config, from the registry
 * store, or from clicks.
 */
#include "app/isodownloadpage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/qtcommon/testing/modal.h"
#include "app/tests/pagefixture.h"
#include "engine/common/registryvalues.h"
#include "engine/common/workermessages.h"

namespace {

using IsoPage = ScriptedPage<CISODownloadPage, CISODLThread>;
using IsoHarness = PageHarnessT<IsoPage, 1103>;

std::string Stored(const char* value) { return StoredValue(kRegISODownloadPage, value); }

// ---- starting rows ----

struct IsoStartCase {
  const char* name;
  const char* isoSelect;  // FUNCTION/ISOSELECT
  // kNone stores no path, kExisting stores the written file, and kGone stores it but deletes the
  // file once the page exists.
  enum { kNone, kExisting, kGone } path;
  QString rowMessage;       // empty: the row starts
  QString startAllMessage;  // empty: Start all starts every row
};

// Each case runs twice, once from row 1's button and once from Start all; a message means nothing
// starts and row 1 keeps its marker status.
TEST(IsoDownloadPageStart, IsoFileDecidesWhatTheWorkersAreGiven) {
  const IsoStartCase cases[] = {
      {"ISOFile set with an image", "1", IsoStartCase::kExisting, "", ""},
      {"ISOFile set without a path", "1", IsoStartCase::kNone, "Can not find ISO file!", "Please select file!"},
      {"ISOFile set, the image deleted after the choice", "1", IsoStartCase::kGone, "Can not find ISO file!",
       "Can not find ISO file!"},
      {"ISOFile clear: a row needs no image, Start all still wants a path", "0", IsoStartCase::kNone, "",
       "Please select file!"},
      {"ISOFile clear with a path: no image is given", "0", IsoStartCase::kGone, "", ""},
  };
  for (const IsoStartCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool startAll : {false, true}) {
      SCOPED_TRACE(startAll ? "Start all" : "row button");
      // Two rows, built from the two numbers given; row 1 is the one started by its button.
      IsoHarness h({{"FUNCTION/ISOSELECT", c.isoSelect}}, {3, 4});
      const std::string iso = h.folder.Write("images/cd rom.iso", "iso");
      // Written before Create, so the page picks the path up at start-up.
      if (c.path != IsoStartCase::kNone) RegWriteString(kRegISODownloadPage, "path", iso);
      h.Create();
      // Deleted only after Create, so the page holds a path whose file no longer exists.
      if (c.path == IsoStartCase::kGone) std::remove(iso.c_str());
      // A marker that shows whether the start reset the row.
      h.List()->SetItemText(1, kColStatus, "old");
      ModalAnswerer answers;
      h.StartAndWait(startAll, 1);
      const QString message = startAll ? c.startAllMessage : c.rowMessage;
      if (!message.isEmpty()) {
        EXPECT_EQ(answers.Texts(), QStringList{message}) << "shown once";
        EXPECT_TRUE(h.Worker(1)->Records().empty());
        EXPECT_EQ(h.List()->GetItemText(1, kColStatus), "old") << "the row was not reset";
        continue;
      }
      EXPECT_TRUE(answers.boxes.empty());
      for (int row : {0, 1}) {
        const auto records = h.Worker(row)->Records();
        // The row button starts only row 1, so row 0's worker gets no job.
        if (row == 0 && !startAll) {
          EXPECT_TRUE(records.empty());
          continue;
        }
        ASSERT_EQ(records.size(), 1u) << row;
        // The job is flagged and given the path only when ISOSELECT is "1"; with "0" the path
        // stays empty even when one was stored.
        EXPECT_EQ(records[0].isoJob, c.isoSelect[0] == '1');
        EXPECT_EQ(records[0].isoPath, c.isoSelect[0] == '1' ? iso : "");
      }
      // A started row is reset to "Unknown" and its worker set to UART.
      EXPECT_EQ(h.List()->GetItemText(1, kColStatus), "Unknown");
      EXPECT_EQ(h.Worker(1)->Type(), "UART");
    }
  }
}

TEST(IsoDownloadPageStart, TypedPathIsUsedButNotKept) {
  IsoHarness h({}, {3});
  const std::string iso = h.folder.Write("typed.iso", "iso");
  h.Create();
  h.page->IsoEdit()->setText(QString::fromStdString(iso));
  h.ClickRow(0);
  h.WaitWorkers();
  ASSERT_EQ(h.Worker(0)->Records().size(), 1u);
  EXPECT_EQ(h.Worker(0)->Records()[0].isoPath, iso);
  // Destroying the page is where it would keep values, yet the typed path is still not stored.
  h.page->DestroyWindow();
  EXPECT_EQ(Stored("path"), "<none>");
}

TEST(IsoDownloadPageStart, AFailedRowCanBeStartedAgainBeforeItsEnd) {
  IsoHarness h({{"FUNCTION/ISOSELECT", "0"}}, {3});
  h.Create();
  auto w = h.Worker(0);
  // START disables the row's button.
  w->Post(WM_DOWNLOADTHREAD_START);
  h.Flush();
  EXPECT_FALSE(h.List()->GetCell(0, kColButton)->enabled);
  w->SetTexts("The software of Product donot support ISO!");
  w->Post(WM_DOWNLOADTHREAD_ERROR);
  h.Flush();
  const ListCell* button = h.List()->GetCell(0, kColButton);
  EXPECT_TRUE(button->enabled);
  EXPECT_EQ(button->buttonText, "Start");
  EXPECT_EQ(h.List()->GetItemText(0, kColStatus), "The software of Product donot support ISO!");
  EXPECT_EQ(h.List()->GetCell(0, kColStatus)->text, RGB(255, 0, 0));
  EXPECT_FALSE(h.page->StartAllButton()->isEnabled()) << "the row still counts as running until END";
  h.ClickRow(0);
  h.WaitWorkers();
  EXPECT_EQ(h.Worker(0)->Records().size(), 1u);
  // Only END takes the row out of the running count and gives Start all back.
  w->Post(WM_DOWNLOADTHREAD_END);
  h.Flush();
  EXPECT_TRUE(h.page->StartAllButton()->isEnabled());
}

// ---- controls, config.ini and the registry store ----

TEST(IsoDownloadPageSettings, StartUpStatesFromConfigAndRegistry) {
  // 135 characters, too long for the page to read from the store, so ISOFILE's "cd" shows instead.
  const std::string longPath = "/" + std::string(130, 'i') + ".iso";
  struct Case {
    const char* name;
    ConfigKeys keys;
    bool broken;
    std::vector<std::pair<const char*, std::string>> registry;
    bool checked, checkEnabled, editEnabled;
    std::string path;
  } cases[] = {
      {"defaults", {}, false, {}, true, true, true, ""},
      {"configured", {{"INTERFACE/ISOCHECK", "0"}, {"FUNCTION/ISOSELECT", "0"}, {"FUNCTION/ISOFILE", "cd"}}, false,
       {}, false, false, false, "cd"},
      {"stored values win", {{"FUNCTION/ISOFILE", "cd"}}, false, {{"path", "/x/y.iso"}, {"ISOSELECT", "0"}}, false,
       true, false, "/x/y.iso"},
      {"a stored tick enables nothing", {{"FUNCTION/ISOSELECT", "0"}}, false, {{"ISOSELECT", "1"}}, true, true, false,
       ""},
      {"a stored path too long to read", {{"FUNCTION/ISOFILE", "cd"}}, false, {{"path", longPath}}, true, true, true,
       "cd"},
      {"broken config.ini: ISOFile set, the keys unread",
       {{"INTERFACE/ISOCHECK", "0"}, {"FUNCTION/ISOSELECT", "0"}, {"FUNCTION/ISOFILE", "cd"}}, true, {}, true, true,
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No rows are needed; broken writes config.ini so that its keys go unread and defaults apply.
    IsoHarness h(c.keys, {}, c.broken);
    for (const auto& [name, value] : c.registry) RegWriteString(kRegISODownloadPage, name, value);
    h.Create();
    // Stored values can untick the box, but a stored tick leaves the edit disabled when config
    // says ISOSELECT 0.
    EXPECT_EQ(h.page->IsoCheck()->isChecked(), c.checked);
    EXPECT_EQ(h.page->IsoCheck()->isEnabled(), c.checkEnabled);
    EXPECT_EQ(h.page->IsoEdit()->isEnabled(), c.editEnabled);
    EXPECT_EQ(h.page->IsoBrowse()->isEnabled(), c.editEnabled);
    EXPECT_EQ(h.page->IsoEdit()->text().toStdString(), c.path);
    EXPECT_EQ(h.page->IsoCheck()->text(), "ISOFile:");
    EXPECT_EQ(h.page->IsoBrowse()->text(), "Browse...");
  }
}

TEST(IsoDownloadPageSettings, CheckAndBrowseAreKeptAtOnce) {
  IsoHarness h({}, {});
  const std::string iso = h.folder.Write("chosen.iso", "iso");
  h.Create();
  // Each click stores ISOSELECT at once and enables or disables the edit and Browse with it.
  h.page->IsoCheck()->click();
  EXPECT_FALSE(h.page->IsoEdit()->isEnabled());
  EXPECT_FALSE(h.page->IsoBrowse()->isEnabled());
  EXPECT_EQ(Stored("ISOSELECT"), "0");
  h.page->IsoCheck()->click();
  EXPECT_TRUE(h.page->IsoBrowse()->isEnabled());
  EXPECT_EQ(Stored("ISOSELECT"), "1");
  {
    // A default answerer cancels the dialog and records its suffix and filters; a cancelled choice
    // stores no path.
    ModalAnswerer cancel;
    h.page->IsoBrowse()->click();
    ASSERT_EQ(cancel.fileDialogs.size(), 1u);
    EXPECT_EQ(cancel.fileDialogs[0].defaultSuffix, "iso");
    EXPECT_EQ(cancel.fileDialogs[0].filters, QStringList{"file (*.iso)"});
  }
  EXPECT_EQ(Stored("path"), "<none>");
  ModalAnswerer choose;
  choose.chooseFile = QString::fromStdString(iso);
  h.page->IsoBrowse()->click();
  EXPECT_EQ(h.page->IsoEdit()->text().toStdString(), iso);
  EXPECT_EQ(Stored("path"), iso);
}

}  // namespace
