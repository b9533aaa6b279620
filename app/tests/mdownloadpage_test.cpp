/*
 * Tests for the multi-download page, driven through MultiPageHarness, which takes config.ini keys,
 * a list with one entry per list row and an optional flag that makes config.ini fail its check.
 * Registry values have to be written before Create, because Create loads config.ini and then the
 * registry store into the controls. After Create the tests click rows, Start all, the check boxes
 * and Browse. They then read back what each ScriptedWorker received (DownloadParam, NvParam, the
 * MSM selection), the boxes caught by ModalAnswerer, the list's cells, and the values kept under
 * kRegMulDownloadPage.
 */
#include "app/mdownloadpage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <functional>

#include "app/msgbox.h"
#include "app/qtcommon/testing/modal.h"
#include "app/tests/pagefixture.h"
#include "engine/common/registryvalues.h"
#include "engine/common/workermessages.h"
#include "platform/event.h"
#include "platform/registry.h"

namespace {

// Keeps every item text in order, blanks and repeats included, so a whole list can be compared at
// once.
QStringList Entries(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

std::string Stored(const char* name) { return StoredValue(kRegMulDownloadPage, name); }

// ---- starting a row ----

struct StartCase {
  const char* name;
  ConfigKeys keys;
  std::function<QString(MultiPageHarness&)> folder;  // typed into the edit; null: as loaded
  std::string mulPath;                                // relative to the program folder; empty: folder + "/"
  // Expected fields of the worker's DownloadParam and NvParam; baud is the rate itself, e.g.
  // BAUDRATE "1" gives 115200 while no key gives 460800.
  int baud, eraseEfs, eraseIso, esn, qcn, rf, orvoNv;
  // "739218" is the code expected whenever nothing is typed into the edit.
  std::string spc;
};

// Whatever form the folder takes, the worker gets it with exactly one trailing separator.
// CHECKSUM, NEWBOOT and CHECKMATCH stay 0 even when config.ini sets them to 1. A file's name is
// accepted and gets a separator appended, e.g. App/one.bin becomes "App/one.bin/".
TEST(MultiPageStart, RowButtonHandsTheFolderAndTheChoicesToItsWorker) {
  const StartCase cases[] = {
      {"a folder typed with blanks around it",
       {},
       [](MultiPageHarness& h) { return QString::fromStdString("  " + h.folder.MakeDir("set") + "\t "); },
       "set/", 460800, 0, 0, 0, 0, 0, 0, "739218"},
      {"a folder ending with its separator, the options of config.ini",
       {{"FUNCTION/BAUDRATE", "1"}, {"FUNCTION/ERASEEFS", "1"}, {"FUNCTION/BACKUPESN", "1"},
        {"FUNCTION/BACKUPQCN", "1"}, {"FUNCTION/BACKUPRF", "1"}, {"FUNCTION/BACKUPORVONV", "1"},
        {"FUNCTION/CHECKSUM", "1"}, {"FUNCTION/NEWBOOT", "1"}, {"FUNCTION/CHECKMATCH", "1"}},
       [](MultiPageHarness& h) {
         // The code is typed without clicking a box, so the edit is still disabled; the expected
         // "4321" shows the code is read from the edit's text regardless.
         h.page->SpcEdit()->setText("4321");
         return QString::fromStdString(h.folder.MakeDir("set") + "/");
       },
       "set/", 115200, 1, 0, 1, 1, 1, 1, "4321"},
      {"the folder of MULDIR", {{"FUNCTION/MULDIR", "m6085"}, {"FUNCTION/ERASEISO", "1"}}, nullptr, "Mul/m6085/",
       460800, 0, 1, 0, 0, 0, 0, "739218"},
      {"the name of a file", {}, [](MultiPageHarness& h) { return QString::fromStdString(h.Image("one.bin")); },
       "App/one.bin/", 460800, 0, 0, 0, 0, 0, 0, "739218"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Two list entries give the two rows asserted below; Mul/m6085 is made before Create so the
    // MULDIR case names an existing folder.
    MultiPageHarness h(c.keys, {3, 12});
    h.folder.MakeDir("Mul/m6085");
    h.Create();
    ASSERT_EQ(h.List()->GetItemCount(), 2);
    // A null lambda leaves whatever config.ini put into the edit, here the MULDIR folder or
    // nothing.
    if (c.folder) h.page->FolderEdit()->setText(c.folder(h));
    const RunRecord run = h.StartRowAlone(1);
    const DownloadParam& dp = run.params;
    const NvParam& nv = run.nv;
    // E.g. "  <dir>set\t " is trimmed and ends up as "<dir>set/".
    EXPECT_EQ(dp.mulPath, h.folder.Dir() + c.mulPath);
    EXPECT_EQ(dp.dlType, "MULTI");
    EXPECT_EQ(dp.baud, c.baud);
    EXPECT_EQ(dp.eraseEFS, c.eraseEfs);
    EXPECT_EQ(dp.eraseISO, c.eraseIso);
    EXPECT_EQ(dp.appPath, "");
    EXPECT_EQ(dp.bootPath, "");
    EXPECT_EQ(dp.ramPath, "");
    EXPECT_EQ(dp.CHECKSUM, 0);
    EXPECT_EQ(dp.NEWBOOT, 0);
    EXPECT_EQ(dp.CHECKMATCH, 0);
    EXPECT_EQ(dp.trusted, 0);
    EXPECT_EQ(nv.backupESN, c.esn);
    EXPECT_EQ(nv.backupQCN, c.qcn);
    EXPECT_EQ(nv.backupRF, c.rf);
    EXPECT_EQ(nv.backupORVONV, c.orvoNv);
    EXPECT_EQ(nv.spare, 0);
    EXPECT_EQ(nv.SPC, c.spc);
  }
}

// Both paths, the row's button and Start all, refuse a bad folder with the same message under the
// caption "Parvo", run no worker and leave the status cell alone. A blanks-only folder gets the
// "right path" message, not the empty-folder one.
TEST(MultiPageStart, TheFolderIsCheckedBeforeAnyRowStartsOrStops) {
  const struct {
    const char* name;
    QString folder;
    QString message;
  } cases[] = {
      {"empty", "", "Please select file path!"},
      {"blanks only", "   ", "Please select the right path!"},
      {"not there", "/no/such/folder/", "Please select the right path!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MultiPageHarness h({}, {1, 2});
    h.Create();
    h.page->FolderEdit()->setText(c.folder);
    // A marker that would be overwritten if the row were reset before the folder check.
    h.List()->SetItemText(0, kColStatus, "old");
    ModalAnswerer answers;
    h.ClickRow(0);
    h.page->StartAllButton()->click();
    // Lets the second box be raised and answered before the texts are compared.
    h.Flush();
    EXPECT_EQ(answers.Texts(), QStringList({c.message, c.message})) << "once for the row, once for Start all";
    EXPECT_EQ(answers.boxes.at(0).caption, "Parvo");
    EXPECT_TRUE(h.Worker(0)->Runs().empty());
    EXPECT_TRUE(h.Worker(1)->Runs().empty());
    EXPECT_EQ(h.List()->GetItemText(0, kColStatus), "old") << "the row is not reset";
  }

  // A running row is stopped only when the folder passes.
  MultiPageHarness h({}, {1, 2});
  h.Create();
  const QString good = QString::fromStdString(h.folder.MakeDir("set"));
  h.page->FolderEdit()->setText(good);
  // The body blocks on the stop event for up to 5000 ms, so the row stays running until the page
  // signals a stop.
  h.Worker(0)->SetBody([](ScriptedWorker& w) { plat::WaitForSingleObject(w.StopEvent(), 5000); });
  h.ClickRow(0);
  ASSERT_TRUE(h.Worker(0)->IsRunning());
  // With the folder empty, a click on the running row only shows the message; the folder check
  // comes before stopping.
  h.page->FolderEdit()->clear();
  {
    ModalAnswerer answers;
    h.ClickRow(0);
    EXPECT_EQ(answers.Texts(), QStringList{"Please select file path!"});
  }
  EXPECT_TRUE(h.Worker(0)->IsRunning());
  h.page->FolderEdit()->setText(good);
  // With a good folder the click sets the stop event, so the worker ends well inside the 2000 ms
  // wait. Afterwards the button reads Start but stays disabled.
  h.ClickRow(0);
  EXPECT_EQ(h.Worker(0)->Wait(2000), WAIT_OBJECT_0);
  EXPECT_EQ(h.List()->GetCell(0, kColButton)->buttonText, "Start");
  EXPECT_FALSE(h.List()->GetCell(0, kColButton)->enabled);

  // Start all with a good folder starts every row without a word.
  h.Worker(0)->SetBody(nullptr);
  ModalAnswerer answers;
  h.page->StartAllButton()->click();
  h.WaitWorkers();
  EXPECT_TRUE(answers.boxes.empty());
  // Two runs for worker 0: the stopped one and this one.
  EXPECT_EQ(h.Worker(0)->Runs().size(), 2u);
  EXPECT_EQ(h.Worker(1)->Runs().size(), 1u);
}

// ---- the Default MSM choice ----

TEST(MultiPageMsm, TheListHoldsTheNamesOfSectionMsmType) {
  // Each MSMTYPE value is split at commas and trimmed, in key order. Leading and inner empty
  // pieces and repeated names are kept, but a trailing empty piece is dropped, e.g.
  // ",MSM6085,,MSM6500," gives four entries. The section is still read from a config.ini that
  // fails its check, and no section leaves an empty combo with index -1.
  const struct {
    const char* name;
    ConfigKeys keys;
    bool broken;
    QStringList entries;
  } cases[] = {
      {"two keys", {{"MSMTYPE/1", "MSM7625, MSM7627"}, {"MSMTYPE/2", "QSD8650"}}, false,
       {"MSM7625", "MSM7627", "QSD8650"}},
      {"empty pieces", {{"MSMTYPE/1", ",MSM6085,,MSM6500,"}}, false, {"", "MSM6085", "", "MSM6500"}},
      {"a name in two values", {{"MSMTYPE/1", "MSM6085"}, {"MSMTYPE/2", "MSM6500 , MSM6085"}, {"MSMTYPE/3", "MSM6085"}},
       false, {"MSM6085", "MSM6500", "MSM6085"}},
      {"config.ini failing its check", {{"MSMTYPE/47", "MSM6800"}}, true, {"MSM6800"}},
      {"no section", {}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MultiPageHarness h(c.keys, {}, c.broken);
    h.Create();
    EXPECT_EQ(Entries(h.page->DefaultMsmCombo()), c.entries);
    // The first entry is selected whenever there is one.
    EXPECT_EQ(h.page->DefaultMsmCombo()->currentIndex(), c.entries.isEmpty() ? -1 : 0);
    EXPECT_EQ(h.page->GetDefaultMsm(), c.entries.isEmpty() ? "" : c.entries[0].toStdString());
  }
}

// The worker asks for the selection from its own thread while the window's thread sits blocked in
// Wait. The answer must therefore already be available without the event loop. Index 1 is the
// empty piece and yields "".
TEST(MultiPageMsm, AWorkerTakesTheSelectionWithoutWaitingForTheWindow) {
  MultiPageHarness h({{"MSMTYPE/1", "MSM7625,,QSD8650"}}, {5});
  h.Create();
  h.page->FolderEdit()->setText(QString::fromStdString(h.folder.MakeDir("set")));
  // A run that never asks leaves this text and fails the comparison.
  std::string seen = "(not asked)";
  h.Worker(0)->SetBody([&seen](ScriptedWorker& w) { seen = w.MsmTypeWithoutChipCode(); });
  for (const auto& [index, expected] : std::initializer_list<std::pair<int, std::string>>{
           {2, "QSD8650"}, {1, ""}, {0, "MSM7625"}}) {
    SCOPED_TRACE(index);
    h.page->DefaultMsmCombo()->setCurrentIndex(index);
    EXPECT_EQ(h.page->GetDefaultMsm(), expected);
    h.ClickRow(0);
    // The window's thread waits here without handling anything.
    ASSERT_EQ(h.Worker(0)->Wait(5000), WAIT_OBJECT_0);
    EXPECT_EQ(seen, expected);
  }
}

// ---- the check boxes ----

TEST(MultiPageChecks, TheSpcSwitchFollowsTheBackupAndPartitionBoxes) {
  // Partition and Filesystem disable each other. While Partition is ticked the switch is disabled
  // and unticked. Otherwise the switch is enabled while any of RF, ESN/MEID, QCN or ORVONV is
  // ticked. The erase group stays enabled throughout.
  MultiPageHarness h({}, {});
  h.Create();
  CMDownloadPage& p = *h.page;
  struct Step {
    const char* what;
    QCheckBox* box;
    bool switchOn, switchTicked, editOn, partitionOn, filesystemOn;
  } steps[] = {
      {"start", nullptr, false, false, false, true, true},
      {"RF ticked", p.RfCheck(), true, false, false, true, true},
      {"switch ticked", p.SpcSwitch(), true, true, true, true, true},
      {"Partition ticked", p.PartitionCheck(), false, false, false, true, false},
      {"Partition cleared", p.PartitionCheck(), true, false, true, true, true},
      {"ESN/MEID ticked", p.EsnCheck(), true, false, true, true, true},
      {"RF cleared, ESN/MEID still set", p.RfCheck(), true, false, true, true, true},
      {"ESN/MEID cleared, nothing left", p.EsnCheck(), false, false, false, true, true},
      {"Partition ticked again", p.PartitionCheck(), false, false, false, true, false},
      {"QCN ticked under Partition", p.QcnCheck(), false, false, false, true, false},
      {"Partition cleared with QCN set", p.PartitionCheck(), true, false, true, true, true},
      {"Filesystem ticked", p.FilesystemCheck(), true, false, true, false, true},
      {"ORVONV ticked", p.OrvoNvCheck(), true, false, true, false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.box) {
      // A click on a disabled box would do nothing, so the step would test the wrong state.
      ASSERT_TRUE(s.box->isEnabled());
      s.box->click();
    }
    EXPECT_EQ(p.SpcSwitch()->isEnabled(), s.switchOn);
    EXPECT_EQ(p.SpcSwitch()->isChecked(), s.switchTicked);
    EXPECT_EQ(p.SpcEdit()->isEnabled(), s.editOn);
    EXPECT_EQ(p.PartitionCheck()->isEnabled(), s.partitionOn);
    EXPECT_EQ(p.FilesystemCheck()->isEnabled(), s.filesystemOn);
    EXPECT_TRUE(p.EraseGroup()->isEnabled());
  }
  // Each click is stored at once. Partition maps to ERASEEFS and Filesystem to ERASEISO, matching
  // the final state: Partition cleared, Filesystem ticked.
  EXPECT_EQ(Stored("BACKUPESN"), "0");
  EXPECT_EQ(Stored("BACKUPQCN"), "1");
  EXPECT_EQ(Stored("BACKUPRF"), "0");
  EXPECT_EQ(Stored("BACKUPORVONV"), "1");
  EXPECT_EQ(Stored("ERASEEFS"), "0");
  EXPECT_EQ(Stored("ERASEISO"), "1");

  // Every click of the switch empties the code; an empty code starts as the
  // default one, which the edit shows after the next transfer.
  p.SpcEdit()->setText("55");
  // Each click on the switch, ticking or clearing it, empties the code.
  p.SpcSwitch()->click();
  EXPECT_TRUE(p.SpcEdit()->text().isEmpty());
  p.SpcEdit()->setText("66");
  p.SpcSwitch()->click();
  EXPECT_TRUE(p.SpcEdit()->text().isEmpty());
  EXPECT_FALSE(p.SpcEdit()->isEnabled());
  EXPECT_EQ(Stored("path"), "<none>") << "nothing but the check states is stored by a click";
}

// ---- config.ini and the registry store ----

TEST(MultiPageConfig, ConfigFileThenRegistryStoreSetTheControls) {
  // config.ini sets the controls first and the registry store then overrides them. A config.ini
  // that fails its check contributes no FUNCTION or INTERFACE key. An INTERFACE flag of "0"
  // disables its control. ERASEEFS and ERASEISO both set leave both boxes ticked and both
  // disabled. A registry "yes" reads as unticked. A stored path of 128 characters is ignored in
  // favour of MULDIR.
  struct Case {
    const char* name;
    ConfigKeys keys;
    bool broken;
    std::vector<std::pair<std::string, std::string>> registry;
    int baudIndex;
    bool partition, filesystem, partitionOn, filesystemOn;
    bool esn, esnOn, qcnOn, rfOn, orvoNvOn, baudOn;
    std::string folder;  // relative to the program folder; "-" empty
  } cases[] = {
      {"defaults", {}, false, {}, 0, false, false, true, true, false, true, true, true, true, true, "-"},
      {"enable flags",
       {{"INTERFACE/BAUDRATEBOX", "0"}, {"INTERFACE/ESNCHECK", "0"}, {"INTERFACE/QCNCHECK", "0"},
        {"INTERFACE/RFCHECK", "0"}, {"INTERFACE/ORVONVCHECK", "0"}},
       false, {}, 0, false, false, true, true, false, false, false, false, false, false, "-"},
      {"options and folder",
       {{"FUNCTION/BAUDRATE", "3"}, {"FUNCTION/ERASEEFS", "1"}, {"FUNCTION/BACKUPESN", "1"}, {"FUNCTION/MULDIR", "a"}},
       false, {}, 3, true, false, true, false, true, true, true, true, true, true, "Mul/a"},
      {"both erases", {{"FUNCTION/ERASEEFS", "1"}, {"FUNCTION/ERASEISO", "1"}}, false, {}, 0, true, true, false,
       false, false, true, true, true, true, true, "-"},
      {"broken config",
       {{"FUNCTION/BAUDRATE", "2"}, {"INTERFACE/ESNCHECK", "0"}, {"INTERFACE/ORVONVCHECK", "0"},
        {"FUNCTION/BACKUPESN", "1"}, {"FUNCTION/MULDIR", "a"}},
       true, {}, 0, false, false, true, true, false, true, true, true, true, true, "-"},
      {"registry wins",
       {{"FUNCTION/ERASEEFS", "1"}, {"FUNCTION/MULDIR", "a"}},
       false, {{"ERASEEFS", "yes"}, {"ERASEISO", "1"}, {"BACKUPESN", "1"}, {"path", "/srv/sets/x"}}, 0, false, true,
       false, true, true, true, true, true, true, true, "/srv/sets/x"},
      {"a stored path of 128 characters", {{"FUNCTION/MULDIR", "a"}}, false, {{"path", std::string(128, 'p')}}, 0,
       false, false, true, true, false, true, true, true, true, true, "Mul/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MultiPageHarness h(c.keys, {}, c.broken);
    // Written before Create so that loading sees them.
    for (const auto& [name, value] : c.registry) RegWriteString(kRegMulDownloadPage, name, value);
    h.Create();
    CMDownloadPage& p = *h.page;
    EXPECT_EQ(p.BaudCombo()->currentIndex(), c.baudIndex);
    EXPECT_EQ(p.PartitionCheck()->isChecked(), c.partition);
    EXPECT_EQ(p.FilesystemCheck()->isChecked(), c.filesystem);
    EXPECT_EQ(p.PartitionCheck()->isEnabled(), c.partitionOn);
    EXPECT_EQ(p.FilesystemCheck()->isEnabled(), c.filesystemOn);
    EXPECT_EQ(p.EsnCheck()->isChecked(), c.esn);
    EXPECT_EQ(p.EsnCheck()->isEnabled(), c.esnOn);
    EXPECT_EQ(p.QcnCheck()->isEnabled(), c.qcnOn);
    EXPECT_EQ(p.RfCheck()->isEnabled(), c.rfOn);
    EXPECT_EQ(p.OrvoNvCheck()->isEnabled(), c.orvoNvOn);
    EXPECT_EQ(p.BaudCombo()->isEnabled(), c.baudOn);
    // Absolute folders are expected verbatim; relative ones are prefixed with the program folder,
    // e.g. "Mul/a" with no trailing separator.
    const std::string folder = c.folder == "-" ? "" : c.folder[0] == '/' ? c.folder : h.folder.Dir() + c.folder;
    EXPECT_EQ(p.FolderEdit()->text().toStdString(), folder);
    // Whatever was loaded, the code stays out of reach until a box is clicked.
    EXPECT_FALSE(p.SpcSwitch()->isEnabled());
    EXPECT_FALSE(p.SpcEdit()->isEnabled());
  }
}

// Both erase values from the registry reach DownloadParam as 1, even though the two boxes disable
// each other; the folder comes from the stored path.
TEST(MultiPageConfig, BothErasesFromTheStartReachTheDownload) {
  MultiPageHarness h({}, {2});
  RegWriteString(kRegMulDownloadPage, "ERASEEFS", "1");
  RegWriteString(kRegMulDownloadPage, "ERASEISO", "1");
  RegWriteString(kRegMulDownloadPage, "path", h.folder.MakeDir("set"));
  h.Create();
  h.ClickRow(0);
  h.WaitWorkers();
  ASSERT_EQ(h.Worker(0)->Runs().size(), 1u);
  EXPECT_EQ(h.Worker(0)->Runs()[0].eraseEFS, 1);
  EXPECT_EQ(h.Worker(0)->Runs()[0].eraseISO, 1);
}

// PAGES 2 with SOFTWARETYPE 2 leaves only Refresh at (1,1) and the list 5 px below it. MULDIR,
// BACKUPRF and the MSMTYPE names still reach the worker, which gets the first name.
TEST(MultiPageConfig, ReducedLayoutShowsOnlyRefreshAndTheList) {
  const ConfigKeys reduced{{"INTERFACE/PAGES", "2"},   {"FUNCTION/SOFTWARETYPE", "2"}, {"FUNCTION/MULDIR", "set"},
                           {"FUNCTION/BACKUPRF", "1"}, {"MSMTYPE/0", "MSM6085, MSM6500"}};
  MultiPageHarness h(reduced, {3});
  h.folder.MakeDir("Mul/set");
  h.Create();
  CMDownloadPage& p = *h.page;
  QPushButton* refresh = p.RefreshButton();
  EXPECT_EQ(refresh->pos(), QPoint(1, 1));
  EXPECT_EQ(h.List()->pos(), QPoint(1, refresh->height() + 5));
  int visible = 0;
  // Counts only the page's direct children that would be shown with the page.
  for (QObject* child : p.children())
    if (auto* w = dynamic_cast<QWidget*>(child); w && w->isVisibleTo(&p)) ++visible;
  EXPECT_EQ(visible, 2);
  EXPECT_TRUE(refresh->isVisibleTo(&p));
  EXPECT_TRUE(h.List()->isVisibleTo(&p));
  EXPECT_EQ(Entries(p.DefaultMsmCombo()), QStringList({"MSM6085", "MSM6500"}));

  std::string seen;
  h.Worker(0)->SetBody([&seen](ScriptedWorker& w) { seen = w.MsmTypeWithoutChipCode(); });
  h.ClickRow(0);
  h.WaitWorkers();
  ASSERT_EQ(h.Worker(0)->Runs().size(), 1u);
  EXPECT_EQ(h.Worker(0)->Runs()[0].mulPath, h.folder.Dir() + "Mul/set/");
  EXPECT_EQ(h.Worker(0)->NvRuns()[0].backupRF, 1);
  EXPECT_EQ(seen, "MSM6085");

  // PAGES 1 reduces the Single-Download page, not this one.
  MultiPageHarness other({{"INTERFACE/PAGES", "1"}, {"FUNCTION/SOFTWARETYPE", "2"}}, {});
  other.Create();
  EXPECT_TRUE(other.page->StartAllButton()->isVisibleTo(other.page));
  EXPECT_TRUE(other.page->DefaultMsmCombo()->isVisibleTo(other.page));
}

// The folder is written as "path" when the page is destroyed after UpdateData(true). An empty
// folder leaves the previously stored value in place.
TEST(MultiPageConfig, TheFolderIsStoredWhenThePageGoes) {
  {
    MultiPageHarness h({}, {});
    h.Create();
    h.page->FolderEdit()->setText("/srv/sets/one/");
    h.page->UpdateData(true);
    h.page->DestroyWindow();
    EXPECT_EQ(Stored("path"), "/srv/sets/one/");
  }
  MultiPageHarness h({}, {});
  RegWriteString(kRegMulDownloadPage, "path", "/srv/sets/two/");
  h.Create();
  h.page->FolderEdit()->clear();
  h.page->UpdateData(true);
  h.page->DestroyWindow();
  EXPECT_EQ(Stored("path"), "/srv/sets/two/") << "an empty folder writes nothing";
}

// A cancelled dialog leaves the edit empty, while an accepted folder is shown with "/" appended.
// Browsing stores nothing.
TEST(MultiPageConfig, BrowseShowsTheChosenFolderWithItsSeparator) {
  MultiPageHarness h({}, {});
  h.Create();
  const QString chosen = QString::fromStdString(h.folder.MakeDir("set"));
  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    ModalAnswerer answers;
    if (accept) answers.chooseFile = chosen;
    h.page->BrowseButton()->click();
    ASSERT_EQ(answers.fileDialogs.size(), 1u);
    EXPECT_TRUE(answers.fileDialogs[0].folders);
    EXPECT_EQ(answers.fileDialogs[0].title, "Select Path");
    EXPECT_EQ(h.page->FolderEdit()->text(), accept ? chosen + "/" : QString());
  }
  EXPECT_EQ(Stored("path"), "<none>");
}

// QRect::bottom is top + height - 1, so the list ends 8 px above the page's lower edge; the width
// is 28 px less than the page's.
TEST(MultiPageConfig, TheListKeepsItsMarginsToThePage) {
  MultiPageHarness h({}, {});
  h.Create();
  h.page->resize(800, 500);
  EXPECT_EQ(h.List()->geometry().width(), 800 - 28);
  EXPECT_EQ(h.List()->geometry().bottom(), 500 - 8 - 1);
}

// ---- the workers' messages ----

TEST(MultiPageMessages, ErrorFreesTheButtonAndTheFlashNameIsShown) {
  // ERROR shows the worker's text in red and re-enables the row's Start button, while Refresh
  // stays disabled until END. GETFLASHTYPE shows the flash name in black, or "Unknown" when the
  // name is empty, and leaves the button disabled. The other row is untouched.
  const COLORREF black = RGB(0, 0, 0), red = RGB(255, 0, 0);
  struct Post {
    UINT msg;
    std::string status = {}, flash = {};
  };
  const struct {
    const char* name;
    std::vector<Post> posts;
    QString status;
    COLORREF colour;
    bool buttonOn, busy;
  } cases[] = {
      {"error", {{WM_DOWNLOADTHREAD_START}, {WM_DOWNLOADTHREAD_ERROR, "Load dll fail!"}}, "Load dll fail!", red, true,
       true},
      {"error, then end",
       {{WM_DOWNLOADTHREAD_START}, {WM_DOWNLOADTHREAD_ERROR, "Load dll fail!"}, {WM_DOWNLOADTHREAD_END}},
       "Load dll fail!", red, true, false},
      {"flash name",
       {{WM_DOWNLOADTHREAD_START}, {WM_DOWNLOADTHREAD_STATUS, "Running ram..."},
        {WM_DOWNLOADTHREAD_GETFLASHTYPE, "Running ram...", "K9F1G08"}},
       "K9F1G08", black, false, true},
      {"no flash name", {{WM_DOWNLOADTHREAD_START}, {WM_DOWNLOADTHREAD_GETFLASHTYPE}}, "Unknown", black, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MultiPageHarness h({}, {7, 8});
    h.Create();
    auto w = h.Worker(1);
    for (const Post& p : c.posts) {
      // Texts are set before each post so the page reads them while handling that message; Flush
      // after each post keeps the order.
      w->SetTexts(p.status);
      w->SetFlash(p.flash);
      w->Post(p.msg);
      h.Flush();
    }
    EXPECT_EQ(h.List()->GetItemText(1, kColStatus), c.status);
    EXPECT_EQ(h.List()->GetCell(1, kColStatus)->text, c.colour);
    EXPECT_EQ(h.List()->GetCell(1, kColButton)->buttonText, "Start");
    EXPECT_EQ(h.List()->GetCell(1, kColButton)->enabled, c.buttonOn);
    EXPECT_EQ(h.page->RefreshButton()->isEnabled(), !c.busy);
    EXPECT_EQ(h.List()->GetItemText(0, kColStatus), "Unknown");
  }
}

// The typed code reaches the worker, but once the page is destroyed the store holds the check
// states and not the code.
TEST(MultiPageStart, ServiceCodeNeverReachesTheRegistryStore) {
  MultiPageHarness h({}, {4});
  h.Create();
  h.page->FolderEdit()->setText(QString::fromStdString(h.folder.MakeDir("set")));
  // Ticking ESN/MEID enables the switch, and ticking the switch enables the edit.
  h.page->EsnCheck()->click();
  h.page->SpcSwitch()->click();
  h.page->SpcEdit()->setText("480913");
  h.ClickRow(0);
  h.WaitWorkers();
  ASSERT_EQ(h.Worker(0)->NvRuns().at(0).SPC, "480913");
  h.page->DestroyWindow();
  EXPECT_FALSE(h.StoreHolds("480913"));
  EXPECT_TRUE(h.StoreHolds("BACKUPESN"));
}

}  // namespace
