// Every window of the program as an operator sees it at the fonts the set-up
// installs: no label, check box, button, combo box or group box clips its
// text, on any page of the main window, any page of the update wizard or any
// of the program's dialogs. A picture of each is kept in the build's
// artifacts/ folder, so they can be looked at without running anything.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest/QTest>

#include "app/buttonst.h"
#include "app/mainframe.h"
#include "app/nvpage.h"
#include "app/parvoview.h"
#include "app/qtcommon/testing/cliptext.h"
#include "app/qtcommon/testing/modal.h"
#include "app/qtcommon/testing/picture.h"
#include "app/skinbox.h"
#include "app/tests/progfolder.h"
#include "app/tests/wizardfixture.h"
#include "platform/porttable.h"
#include "testing/support/pty.h"

namespace {

// The screen of the README's virtual display (xvfb-run's default).
const QSize kScreen(1280, 1024);

// The wizard's bitmap buttons draw their captions themselves.
std::optional<QRect> ButtonStRoom(const QWidget* w) {
  if (auto* b = dynamic_cast<const CButtonST*>(w)) return b->TextRect();
  return std::nullopt;
}

QStringList Clipped(const QWidget* w) { return ClippedTexts(w, ButtonStRoom); }

// Keeps a picture of the window as artifacts/<name>.png.
void Keep(QWidget* w, const QString& name) {
  EXPECT_TRUE(KeepPicture(w, ARTIFACT_DIR, name)) << name.toStdString();
}

// A program folder whose pages show everything they can: a Default MSM list,
// two ports with rows.
class MainWindow : public ::testing::Test {
 protected:
  TestProgramFolder folder{ConfigKeys{{"MSMTYPE/MSM1", "MSM6500, MSM7625, MSM7627"}, {"MSMTYPE/MSM2", "QSD8650"}}};
  testsupport::PtyPair a, b;

  void SetUp() override {
    plat::PortTable table(folder.PortDir());
    table.Link("COM3", a.SlavePath());
    table.Link("COM12", b.SlavePath());
  }
};

TEST_F(MainWindow, NoPageClipsATextAndEachIsKeptAsAPicture) {
  CMainFrame frame;
  frame.resize(kScreen);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  CParvoView* view = frame.View();
  const struct {
    PageIndex page;
    const char* picture;
  } pages[] = {
      {kSinglePage, "parvo-single-download"}, {kNvPage, "parvo-nv"},
      {kMultiPage, "parvo-multi-download"},   {kExtendPage, "parvo-extend-download"},
      {kSavePage, "parvo-save-download"},     {kIsoPage, "parvo-iso-download"},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.picture);
    // The ISO-Download page has no tab button; it is shown as its tab would.
    if (view->TabButton(p.page)->isVisible()) QTest::mouseClick(view->TabButton(p.page), Qt::LeftButton);
    else view->PageManager().ShowPage(view->Page(p.page));
    QApplication::processEvents();
    ASSERT_TRUE(view->Page(p.page)->isVisible());
    EXPECT_EQ(Clipped(&frame), QStringList());
    Keep(&frame, p.picture);
  }
  ModalAnswerer ok;
  frame.close();
}

// The about box, the close question and the file dialog of a Browse button.
TEST_F(MainWindow, NoDialogClipsATextAndEachIsKeptAsAPicture) {
  CMainFrame frame;
  frame.resize(kScreen);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

  std::vector<QString> seen;
  {
    ModalAnswerer answers(QMessageBox::Cancel);
    answers.onShown = [&](QDialog* dialog) {
      const QString name = dynamic_cast<QFileDialog*>(dialog)  ? "parvo-file-dialog"
                           : dynamic_cast<QMessageBox*>(dialog) ? "parvo-close-question"
                                                                : "parvo-about";
      seen.push_back(name);
      EXPECT_EQ(Clipped(dialog), QStringList()) << name.toStdString();
      Keep(dialog, name);
    };
    frame.View()->ShowAbout();
    auto* nv = dynamic_cast<CNVPage*>(frame.View()->Page(kNvPage));
    ASSERT_NE(nv, nullptr);
    nv->OnBrowse();
    frame.close();  // answered Cancel: the window stays
  }
  EXPECT_EQ(seen, (std::vector<QString>{"parvo-about", "parvo-file-dialog", "parvo-close-question"}));
  ModalAnswerer ok;
  frame.close();
}

TEST(WizardWindows, NoPageOrBoxClipsATextAndEachIsKeptAsAPicture) {
  WizardHarness h({}, {5});
  h.folder.Write("License.txt", "Read this before you update the phone: the update writes new software into it.\r\n");
  h.folder.Write("Readme.txt", "Keep the phone charged and connected until the update has ended.\r\n");
  h.Open();
  auto look = [&](QWidget* w, const char* picture) {
    SCOPED_TRACE(picture);
    QApplication::processEvents();
    EXPECT_EQ(Clipped(w), QStringList());
    Keep(w, picture);
  };
  look(h.wizard.get(), "wizard-license");
  h.Click(h.License()->AgreeRadio());
  h.Click(h.License()->NextButton());
  look(h.wizard.get(), "wizard-notice");
  h.Click(dynamic_cast<QAbstractButton*>(h.Notice()->GetDlgItem(1103)));
  look(h.wizard.get(), "wizard-update");
  // Both of its texts, as while an update runs.
  h.Update()->GetDlgItem(1028)->show();
  look(h.wizard.get(), "wizard-update-running");
  h.Complete()->SetNewVersion("M7627B-SCAUTNZ-1.0.3001 2011-08-16");
  h.wizard->ShowPage(h.Complete());
  look(h.wizard.get(), "wizard-complete");

  CExitDlg exit;
  exit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&exit));
  look(&exit, "wizard-exit-box");
  CFailDlg fail("Can not find phone!");
  fail.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fail));
  look(&fail, "wizard-fail-box");
}

}  // namespace
