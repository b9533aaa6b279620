// The download page: which controls the operator may use, the APPS box, the
// records Begin hands over, its validation, the busy flag, the close rule
// and the keys that close nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/qtcommon/testing/modal.h"
#include "dualtool/colorlistbox.h"
#include "dualtool/tests/window.h"
#include "platform/profile.h"

namespace {

using vantoreltest::kBlack;
using vantoreltest::kRed;
using vantoreltest::Log;
using vantoreltest::Window;

// All 30 control ids of the page. Enabled reports, sorted, those that are enabled now.
const int kAllControls[] = {1020, 1021, 1028, 1029, 1005, 1006, 1008, 1009, 1011, 1012, 1031, 1032, 1018, 1027, 1004,
                            1007, 1010, 1030, 1022, 1013, 1033, 1034, 1014, 1015, 1016, 1017, 1023, 1024, 1025, 1026};

std::vector<int> Enabled(Window& w) {
  std::vector<int> ids;
  for (int id : kAllControls)
    if (w.Page().GetDlgItem(id)->isEnabled()) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Accepts the next file dialog with the given path chosen.
void ChooseInNextFileDialog(const QString& path) {
  // The file dialog is modal, so the click that opens it blocks. The timer, set up before that
  // click, polls every 2 ms for the active modal widget, picks the path once it is a file dialog,
  // then stops and deletes itself.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, path] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      dialog->selectFile(path);
      static_cast<QDialog*>(dialog)->accept();
    }
  });
  timer->start(2);
}

TEST(DownloadPage, IdleControlsFollowTheChoicesAndBusyLeavesOnlyTheLog) {
  Window w;
  w.Open();
  // The 13 controls enabled while idle with nothing chosen.
  const std::vector<int> always = {1004, 1007, 1010, 1013, 1014, 1015, 1016, 1017, 1018, 1027, 1030, 1033, 1034};
  EXPECT_EQ(Enabled(w), always);

  w.Click(1018);
  std::vector<int> withModem = always;
  // Ticking the APPS box adds the seven modem-side controls.
  withModem.insert(withModem.end(), {1020, 1021, 1022, 1023, 1024, 1025, 1026});
  std::sort(withModem.begin(), withModem.end());
  EXPECT_EQ(Enabled(w), withModem);

  struct Row {
    // Each application row is its check box, path box and Browse button; the box enables and
    // disables the other two.
    int check, edit, browse;
  } rows[] = {{1027, 1028, 1029}, {1004, 1005, 1006}, {1010, 1011, 1012}, {1007, 1008, 1009}, {1030, 1031, 1032}};
  for (const Row& r : rows) {
    w.Click(r.check);
    EXPECT_TRUE(w.Page().GetDlgItem(r.edit)->isEnabled()) << r.check;
    EXPECT_TRUE(w.Page().GetDlgItem(r.browse)->isEnabled()) << r.check;
    w.Click(r.check);
    EXPECT_FALSE(w.Page().GetDlgItem(r.edit)->isEnabled()) << r.check;
    EXPECT_FALSE(w.Page().GetDlgItem(r.browse)->isEnabled()) << r.check;
  }

  // OnOperation(0) marks the page busy and disables every control but the log. OnOperation(1)
  // restores exactly the idle set, with the modem controls because the APPS box is still ticked.
  EXPECT_EQ(w.Page().OnOperation(0), 1);
  EXPECT_TRUE(w.Page().IsBusy());
  EXPECT_TRUE(Enabled(w).empty());
  EXPECT_TRUE(w.Page().Log().isEnabled());
  EXPECT_EQ(w.Page().OnOperation(1), 1);
  EXPECT_EQ(Enabled(w), withModem);
  EXPECT_TRUE(w.Button(1017)->isHidden());
}

TEST(DownloadPage, ClearingTheAppsBoxClearsTheModemOptions) {
  Window w;
  w.Open();
  w.Click(1018);
  for (int id : {1022, 1023, 1024, 1025}) w.Check(id)->setChecked(true);
  w.Type(1026, "123456");
  w.Type(1020, "/images/set");
  // Unticking the APPS box clears its four options and the code box but leaves the folder. The
  // page's values show the same.
  w.Click(1018);
  for (int id : {1022, 1023, 1024, 1025}) EXPECT_FALSE(w.Check(id)->isChecked()) << id;
  EXPECT_EQ(w.Edit(1026)->text(), "");
  EXPECT_EQ(w.Edit(1020)->text(), "/images/set") << "the folder stays";
  const vantorel::PageValues& v = w.Page().Values();
  EXPECT_EQ(v.eraseEFS + v.backupESN + v.backupRF + v.backupOrvo + v.choiceApps, 0);
  EXPECT_TRUE(v.spc.isEmpty());
}

TEST(DownloadPage, TheCodeBoxTakesAtMostSixDigits) {
  Window w;
  w.Open();
  w.Click(1018);
  QLineEdit* spc = w.Edit(1026);
  spc->setFocus();
  // Only digits pass and only six are kept: "12a3-4567 89" gives 1,2,3,4,5,6 before the limit.
  QTest::keyClicks(spc, "12a3-4567 89");
  EXPECT_EQ(spc->text(), "123456");
}

// The APPS box checked with no folder (or white space only) is refused
// before anything runs.
TEST(DownloadPage, BeginWithoutAModemFolderAsksForIt) {
  for (const char* folder : {"", "   "}) {
    SCOPED_TRACE(std::string("folder '") + folder + "'");
    Window w;
    w.Open();
    w.Click(1018);
    w.Type(1020, folder);
    w.Click(1016);
    EXPECT_FALSE(w.Page().IsBusy());
    EXPECT_EQ(w.LogLines(), (Log{{"Please choose the app.", kRed}, {"", kRed}}));
    EXPECT_EQ(w.Page().CurrentArm9(), nullptr) << "no operation was made";
    w.Click(1016);
    // Each refusal adds the same two lines, so a second click makes four.
    EXPECT_EQ(w.LogLines().size(), 4u) << "each refused Begin says it again";
  }
}

TEST(DownloadPage, BeginHandsTheChoicesToBothRecords) {
  testsupport::TempDir images;
  Window w;
  w.Open();
  w.SetPort("");
  w.Click(1018);
  // Leading and trailing spaces around the folder are trimmed, and a separator is appended.
  w.Type(1020, "  " + QString::fromStdString(images.Path()) + "/set ");
  // Ticks three modem options (not 1024) and AMSS, UserData, erase BOOT and erase Recovery. The
  // BOOT path is typed but its box 1004 is left unticked.
  for (int id : {1022, 1023, 1025, 1027, 1007, 1013, 1034}) w.Check(id)->setChecked(true);
  w.Type(1028, "/images/amss.mbn");
  w.Type(1008, "/images/userdata.img");
  w.Type(1005, "/images/boot.img");
  w.Click(1016);
  ASSERT_TRUE(w.WaitIdle());

  const DownloadParamArm9& arm9 = w.Page().Arm9Param();
  EXPECT_EQ(arm9.mulPath, images.Path() + "/set/") << "trimmed, with a separator at the end";
  EXPECT_EQ(w.Page().Values().appPath, QString::fromStdString(images.Path() + "/set/"));
  EXPECT_EQ(arm9.portName, "");
  EXPECT_EQ(arm9.dlType, "MULTI");
  EXPECT_EQ(arm9.baud, 921600);
  EXPECT_EQ(arm9.eraseEFS, 1);
  EXPECT_EQ(arm9.backupESN, 1);
  EXPECT_EQ(arm9.backupRF, 0);
  EXPECT_EQ(arm9.backupORVONV, 1);
  // 739218 is the code the record already held, since the code box was left empty.
  EXPECT_EQ(arm9.SPC, "739218") << "an empty code box leaves the record's code";

  const DownloadParamArm11& arm11 = w.Page().Arm11Param();
  EXPECT_EQ((std::vector<int>{arm11.ChoiceAmss, arm11.ChoiceBoot, arm11.ChoiceUserData, arm11.ChoiceSystem,
                              arm11.ChoiceRecovery, arm11.EraseAmss, arm11.EraseBoot, arm11.EraseUserData,
                              arm11.EraseSystem, arm11.EraseRecovery}),
            (std::vector<int>{1, 0, 1, 0, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(arm11.AmssPath, "/images/amss.mbn");
  EXPECT_EQ(arm11.BootPath, "/images/boot.img") << "paths go over whether chosen or not";
  EXPECT_EQ(arm11.UserDataPath, "/images/userdata.img");

  // Without a port the modem stage finds no phone.
  EXPECT_EQ(w.LogLines(), vantoreltest::Framed({{"No device.", kRed}}, false));

  // The folder with its separator shows at the next fill of the controls.
  ChooseInNextFileDialog(QString::fromStdString(images.Write("amss2.mbn", "A")));
  // A Browse of the AMSS row refills the controls, and the stored folder comes back with its
  // separator.
  w.Click(1029);
  EXPECT_EQ(w.Edit(1020)->text(), QString::fromStdString(images.Path() + "/set/"));
  EXPECT_EQ(w.Edit(1028)->text(), QString::fromStdString(images.Path() + "/amss2.mbn"));

  w.Type(1026, "123456");
  w.Click(1016);
  ASSERT_TRUE(w.WaitIdle());
  EXPECT_EQ(w.Page().Arm9Param().SPC, "123456");
  w.Type(1026, "");
  // Unticking and reticking the APPS box empties the code box. The next Begin still hands over the
  // last code typed.
  w.Click(1018);
  w.Click(1018);
  w.Type(1020, "/images/set/");
  w.Click(1016);
  ASSERT_TRUE(w.WaitIdle());
  EXPECT_EQ(w.Page().Arm9Param().SPC, "123456") << "the last code typed stays";

  // Without the APPS box the modem stage is skipped: the folder goes empty.
  w.Click(1018);
  w.Click(1016);
  ASSERT_TRUE(w.WaitIdle());
  EXPECT_EQ(w.Page().Arm9Param().mulPath, "");
}

// Each choice and erase box of the application side, ticked alone, sets its
// own field of the record and no other: a box read into the wrong field
// would write or erase the wrong partition.
TEST(DownloadPage, EachApplicationBoxSetsOnlyItsOwnField) {
  const struct {
    const char* name;
    int box;
    // A pointer to each box's field, so every case can read all ten fields of the record the same
    // way.
    int DownloadParamArm11::* field;
  } boxes[] = {
      {"AMSS", 1027, &DownloadParamArm11::ChoiceAmss},
      {"BOOT", 1004, &DownloadParamArm11::ChoiceBoot},
      {"System", 1010, &DownloadParamArm11::ChoiceSystem},
      {"UserData", 1007, &DownloadParamArm11::ChoiceUserData},
      {"Recovery", 1030, &DownloadParamArm11::ChoiceRecovery},
      {"erase AMSS", 1033, &DownloadParamArm11::EraseAmss},
      {"erase BOOT", 1013, &DownloadParamArm11::EraseBoot},
      {"erase System", 1015, &DownloadParamArm11::EraseSystem},
      {"erase UserData", 1014, &DownloadParamArm11::EraseUserData},
      {"erase Recovery", 1034, &DownloadParamArm11::EraseRecovery},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.name);
    Window w;
    w.Open();
    w.SetPort("");
    w.Click(b.box);
    w.Click(1016);
    ASSERT_TRUE(w.WaitIdle());
    const DownloadParamArm11& arm11 = w.Page().Arm11Param();
    std::vector<int> set, expected;
    for (const auto& other : boxes) {
      set.push_back(arm11.*other.field);
      // Exactly one field, the ticked box's own, is expected to be 1.
      expected.push_back(&other == &b ? 1 : 0);
    }
    EXPECT_EQ(set, expected);
  }
}

TEST(DownloadPage, TheAppsBrowseTakesAFolderWithItsSeparator) {
  testsupport::TempDir images;
  const std::string folder = images.MakeDir("set");
  Window w;
  w.Open();
  w.Click(1018);
  ChooseInNextFileDialog(QString::fromStdString(folder));
  w.Click(1021);
  // The folder chosen in the dialog gets a separator appended in the box.
  EXPECT_EQ(w.Edit(1020)->text(), QString::fromStdString(folder + "/"));
  EXPECT_EQ(w.Page().Values().appPath, QString::fromStdString(folder + "/")) << "taken into the member";
}

TEST(DownloadPage, ClosingAsksFirstAndWhileBusySavesAndEndsAtOnce) {
  Window w;
  w.Open();
  int exits = 0;
  // Counts the exit hook's calls in place of ending the process.
  w.Dialog().SetExitNow([&] { ++exits; });
  {
    ModalAnswerer cancel(QMessageBox::Cancel);
    w.Dialog().close();
    ASSERT_EQ(cancel.boxes.size(), 1u);
    EXPECT_EQ(cancel.boxes[0].text, "Are you sure to exit?");
    EXPECT_EQ(cancel.boxes[0].caption, "Vantorel");
    EXPECT_EQ(cancel.boxes[0].icon, QMessageBox::Information);
  }
  EXPECT_TRUE(w.Dialog().isVisible());

  // While an operation runs: Cancel lets it go on; OK saves and ends at once.
  w.Click(1018);
  w.Type(1020, "/images/set/");
  w.Click(1027);
  // Marks the page busy, as a running operation would.
  w.Page().OnOperation(0);
  {
    ModalAnswerer cancel(QMessageBox::Cancel);
    w.Dialog().close();
  }
  EXPECT_EQ(exits, 0);
  // Cancel while busy neither exits nor saves: the Setting section is still absent.
  EXPECT_FALSE(plat::HasProfileSection(w.SettingFile(), "Setting"));
  {
    ModalAnswerer ok(QMessageBox::Ok);
    w.Dialog().close();
    EXPECT_EQ(ok.boxes.size(), 1u);
  }
  EXPECT_EQ(exits, 1);
  // OK while busy saves the settings, with the folder and the AMSS choice, and calls the exit
  // hook, but leaves the dialog and its busy page in place.
  EXPECT_EQ(plat::GetProfileString(w.SettingFile(), "Setting", "AppPath"), "/images/set/");
  EXPECT_EQ(plat::GetProfileString(w.SettingFile(), "Setting", "ChoiceAmss"), "1");
  EXPECT_TRUE(w.Dialog().isVisible()) << "nothing is destroyed under the running operation";
  EXPECT_TRUE(w.Page().IsBusy());

  // Idle again: OK closes the dialog; the settings are saved when it goes.
  w.Page().OnOperation(1);
  {
    ModalAnswerer ok(QMessageBox::Ok);
    w.Dialog().close();
  }
  EXPECT_FALSE(w.Dialog().isVisible());
  // OK while idle closes the dialog without calling the exit hook.
  EXPECT_EQ(exits, 1);
}

TEST(DownloadPage, EnterAndEscapeCloseNothingAndPressNothing) {
  Window w;
  w.Open();
  w.Click(1018);
  // The APPS box is ticked with an empty folder, so a pressed Begin would log "Please choose the
  // app."; an empty log shows Begin was never pressed.
  w.Type(1020, "");
  ModalAnswerer answers(QMessageBox::Ok);
  QWidget* targets[] = {w.Edit(1020), w.Edit(1026), w.Button(1016), w.Button(1021), w.Check(1027),
                        &w.Page().Log(), w.Dialog().Tabs()->tabBar(), &w.Page(), &w.Dialog()};
  for (QWidget* target : targets) {
    // Each of the nine targets gets Return, Enter and Escape.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(target, key);
  }
  QApplication::processEvents();
  EXPECT_TRUE(w.Dialog().isVisible());
  EXPECT_TRUE(answers.boxes.empty());
  EXPECT_TRUE(w.LogLines().empty()) << "Begin was not pressed";
  EXPECT_EQ(answers.otherDialogs, 0) << "no Browse was pressed";
}

}  // namespace
