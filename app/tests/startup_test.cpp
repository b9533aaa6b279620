#include <gtest/gtest.h>

#include <QApplication>

#include "app/mainframe.h"
#include "app/parvoapp.h"
#include "app/qtcommon/testing/modal.h"
#include "app/tests/progfolder.h"
#include "platform/instancelock.h"

namespace {

TEST(Startup, SoftwareTypeDecidesBetweenMainWindowAndWizard) {
  struct Case {
    const char* softwareType;
    bool mainWindow;
  } cases[] = {{"0", true}, {"1", true}, {"2", true}, {"7", true}, {"3", false}};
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
      EXPECT_EQ(app.MainFrame()->windowTitle(), "Flashwell V4.7.14 For Android");
      EXPECT_EQ(app.MainFrame()->menuWidget(), nullptr);
    }
    EXPECT_TRUE(answers.boxes.empty());
  }
}

TEST(Startup, BrokenConfigFileEndsTheStartBeforeAnyWindowOrWizard) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing" : "edited");
    TestProgramFolder folder(ConfigKeys{{"FUNCTION/SOFTWARETYPE", "3"}}, true);
    if (missing) std::remove(folder.File("config.ini").c_str());
    ModalAnswerer answers;
    CParvoApp app;
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(answers.Texts(), QStringList{"The config file is broken,please reinstall software!"});
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].caption, "Parvo");
  }
}

TEST(Startup, SecondInstanceIsRefusedAndTheNextStartAfterExitSucceeds) {
  TestProgramFolder folder;
  ModalAnswerer answers;
  auto first = std::make_unique<CParvoApp>();
  ASSERT_EQ(first->InitInstance(), TRUE);
  {
    CParvoApp second;
    EXPECT_EQ(second.InitInstance(), FALSE);
    EXPECT_EQ(second.MainFrame(), nullptr);
  }
  EXPECT_EQ(answers.Texts(), QStringList{"The software is running!"});
  EXPECT_TRUE(first->MainFrame()->isVisible()) << "the first instance is untouched";
  first.reset();
  CParvoApp next;
  EXPECT_EQ(next.InitInstance(), TRUE);
}

}  // namespace
