/*
 * Drives CParvoApp::InitInstance against throwaway program folders, whose config.ini sets the
 * software type or is damaged, and checks which result follows: the main frame, the modal wizard
 * or a single message box. ModalAnswerer answers and records every message box, so an empty record
 * means the start asked nothing. InitInstance blocks while the wizard runs, so a timer polls the
 * active modal widget and moves the wizard to its end. The last test keeps one app alive while a
 * second one starts, then destroys it before a third start.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include "app/buttonst.h"
#include "app/commondlg.h"
#include "app/completedlg.h"
#include "app/mainframe.h"
#include "app/parvoapp.h"
#include "app/qtcommon/testing/modal.h"
#include "app/tests/progfolder.h"
#include "platform/instancelock.h"

namespace {

TEST(Startup, SoftwareTypeOtherThanThreeOpensTheMainWindow) {
  struct Case {
    const char* softwareType;
    bool mainWindow;
  } cases[] = {{"0", true}, {"1", true}, {"2", true}, {"7", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.softwareType);
    TestProgramFolder folder(ConfigKeys{{"FUNCTION/SOFTWARETYPE", c.softwareType}});
    ModalAnswerer answers;
    CParvoApp app;
    EXPECT_EQ(app.InitInstance(), c.mainWindow ? TRUE : FALSE);
    EXPECT_EQ(app.MainFrame() != nullptr, c.mainWindow);
    if (c.mainWindow) {
      EXPECT_TRUE(app.MainFrame()->isVisible());
      EXPECT_TRUE(app.MainFrame()->windowState() & Qt::WindowMaximized);
      // What a window system that does not maximise shows: the whole
      // available screen.
      EXPECT_EQ(app.MainFrame()->normalGeometry(), app.MainFrame()->screen()->availableGeometry());
      EXPECT_EQ(app.MainFrame()->windowTitle(), "Flashwell V4.7.14 For Android");
      EXPECT_EQ(app.MainFrame()->menuWidget(), nullptr);
    }
    // A normal start raises no message box at all.
    EXPECT_TRUE(answers.boxes.empty());
  }
}

TEST(Startup, SoftwareTypeThreeRunsOnlyTheWizardAndEndsWhenItCloses) {
  TestProgramFolder folder(ConfigKeys{{"FUNCTION/SOFTWARETYPE", "3"}});
  QString caption;
  UINT firstPage = 0;
  bool mainWindowSeen = false;
  // The wizard runs modally; once it shows, it is finished as after an update.
  QTimer driver;
  driver.setInterval(5);
  // The timer keeps firing while InitInstance sits in the wizard's modal loop. Each tick first
  // notes any visible QMainWindow, then does nothing until the wizard is visible and has a current
  // page.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) mainWindowSeen |= w->isVisible() && dynamic_cast<QMainWindow*>(w);
    auto* wizard = dynamic_cast<CCommonDlg*>(QApplication::activeModalWidget());
    if (!wizard || !wizard->isVisible() || !wizard->CurrentPage()) return;
    caption = wizard->windowTitle();
    firstPage = wizard->CurrentPage()->GetTemplateId();
    auto* complete = dynamic_cast<CCompleteDlg*>(wizard->FindPage(1098));
    // Jumps straight to the completion page (1098) and clicks Finish, so the wizard ends without a
    // device or a worker.
    wizard->ShowPage(complete);
    QTest::mouseClick(complete->FinishButton(), Qt::LeftButton);
  });
  driver.start();
  CParvoApp app;
  EXPECT_EQ(app.InitInstance(), FALSE) << "the program ends with the wizard";
  EXPECT_EQ(caption, "Orvo Parvo");
  EXPECT_EQ(firstPage, 150u);
  EXPECT_EQ(app.MainFrame(), nullptr);
  EXPECT_FALSE(mainWindowSeen);
}

TEST(Startup, BrokenConfigFileEndsTheStartBeforeAnyWindowOrWizard) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing" : "edited");
    TestProgramFolder folder(ConfigKeys{{"FUNCTION/SOFTWARETYPE", "3"}}, true);
    // In the missing case config.ini is deleted after the folder is written; both cases must stop
    // with the same single box.
    if (missing) std::remove(folder.File("config.ini").c_str());
    ModalAnswerer answers;
    CParvoApp app;
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_EQ(app.MainFrame(), nullptr);
    // The exact text is compared, so any wording change in the broken-config box breaks this test.
    EXPECT_EQ(answers.Texts(), QStringList{"The config file is broken,please reinstall software!"});
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].caption, "Parvo");
  }
}

TEST(Startup, SecondInstanceIsRefusedAndTheNextStartAfterExitSucceeds) {
  TestProgramFolder folder;
  ModalAnswerer answers;
  auto first = std::make_unique<CParvoApp>();
  // The first app stays alive through the second start, so the second finds the program already
  // running.
  ASSERT_EQ(first->InitInstance(), TRUE);
  {
    CParvoApp second;
    EXPECT_EQ(second.InitInstance(), FALSE);
    EXPECT_EQ(second.MainFrame(), nullptr);
  }
  EXPECT_EQ(answers.Texts(), QStringList{"The software is running!"});
  EXPECT_TRUE(first->MainFrame()->isVisible()) << "the first instance is untouched";
  // Destroying the first app must release what made the second start fail, or the next start would
  // be refused too.
  first.reset();
  CParvoApp next;
  EXPECT_EQ(next.InitInstance(), TRUE);
}

}  // namespace
