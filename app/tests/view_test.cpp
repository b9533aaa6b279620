/*
 * Checks how CParvoView, inside CMainFrame, builds and places its download pages from
 * INTERFACE/PAGES and FUNCTION/SOFTWARETYPE, and which tab buttons it shows. It also saves a
 * picture of the main window after scripted worker messages. For that, two pseudo-terminals are
 * linked as COM3 and COM4 through the port table, so the single page lists two rows. Messages are
 * then posted straight into the page's mailbox under each row's worker and drained before the
 * status column is read. A ModalAnswerer is created before each close, so any question the close
 * raises is answered.
 */
#include "app/parvoview.h"

#include <gtest/gtest.h>

#include <QToolButton>
#include <QtTest/QTest>

#include "app/downloadpage.h"
#include "app/listctrlex.h"
#include "app/mainframe.h"
#include "app/qtcommon/testing/modal.h"
#include "app/qtcommon/testing/picture.h"
#include "app/tests/progfolder.h"
#include "app/tests/scriptedworker.h"
#include "engine/common/workermessages.h"
#include "platform/porttable.h"
#include "testing/support/pty.h"

namespace {

TEST(ParvoView, PagesAndSoftwareTypePlaceTheFirstPage) {
  struct Case {
    const char* pages;
    const char* softwareType;
    int width;
    bool singleTab, nvTab;
    // With tabs shown the page starts at x 105. At frame width 400 it stays 617 wide instead of
    // shrinking to 295. PAGES 1 with type 2 hides both tabs, and the page fills the frame.
    QRect page;
  } cases[] = {
      {"0", "0", 1000, true, true, QRect(105, 0, 895, 600)},
      {"1", "2", 1000, false, false, QRect(0, 0, 1000, 600)},
      {"0", "0", 400, true, true, QRect(105, 0, 617, 600)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << "/" << c.softwareType << "/" << c.width);
    TestProgramFolder folder(ConfigKeys{{"INTERFACE/PAGES", c.pages}, {"FUNCTION/SOFTWARETYPE", c.softwareType}});
    CMainFrame frame;
    CParvoView* view = frame.View();
    frame.resize(c.width, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CPageDialog* single = view->Page(kSinglePage);
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->HasWindow());
    EXPECT_TRUE(single->isVisibleTo(view));
    EXPECT_EQ(single->geometry(), c.page);
    EXPECT_EQ(view->TabButton(kSinglePage)->isVisibleTo(view), c.singleTab);
    EXPECT_EQ(view->TabButton(kNvPage)->isVisibleTo(view), c.nvTab);
    // The other pages are all built; ISO-Download is never offered.
    for (PageIndex i : {kNvPage, kMultiPage, kExtendPage, kSavePage, kIsoPage}) {
      ASSERT_NE(view->Page(i), nullptr);
      EXPECT_TRUE(view->Page(i)->HasWindow());
      EXPECT_FALSE(view->Page(i)->isVisibleTo(view));
      EXPECT_EQ(view->Page(i)->geometry(), c.page);
    }
    // The Multi, Extend and Save tabs appear only when PAGES is "0".
    EXPECT_EQ(view->TabButton(kMultiPage)->isVisibleTo(view), c.pages[0] == '0');
    EXPECT_EQ(view->TabButton(kExtendPage)->isVisibleTo(view), c.pages[0] == '0');
    EXPECT_EQ(view->TabButton(kSavePage)->isVisibleTo(view), c.pages[0] == '0');
    EXPECT_FALSE(view->TabButton(kIsoPage)->isVisibleTo(view));
    EXPECT_EQ(view->TabButton(kSinglePage)->text(), "Single-Download");
    ModalAnswerer ok;
    frame.close();
  }
}

// The main window with two ports, one done and one failed, kept as a
// picture for a look by eye.
TEST(ParvoView, ScreenshotOfTwoFinishedPorts) {
  TestProgramFolder folder;
  testsupport::PtyPair a, b;
  plat::PortTable table(folder.PortDir());
  table.Link("COM3", a.SlavePath());
  table.Link("COM4", b.SlavePath());
  CMainFrame frame;
  frame.resize(1280, 560);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  auto* page = dynamic_cast<CDownloadPage*>(frame.View()->Page(kSinglePage));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->List()->GetItemCount(), 2);
  const plat::MailboxPtr& box = page->WorkerMailbox();
  auto post = [&](int row, UINT msg, LPARAM l = 0) {
    // wParam carries the row's port number (3 + row for COM3 and COM4), and the last argument the
    // address of that row's worker.
    box->Post(msg, static_cast<WPARAM>(3 + row), l, reinterpret_cast<std::uintptr_t>(page->Worker(row).get()));
  };
  for (int row : {0, 1}) {
    post(row, WM_DOWNLOADTHREAD_START);
    // Row 0 reaches 99 and row 1 reaches 37 before the outcome messages, so the picture shows two
    // different bar lengths.
    post(row, WM_DOWNLOADTHREAD_PROGRESS, row ? 37 : 99);
  }
  post(0, WM_DOWNLOADTHREAD_SUCCESS);
  post(0, WM_DOWNLOADTHREAD_END);
  post(1, WM_DETECTTHREAD_NOPHONE);
  post(1, WM_DOWNLOADTHREAD_END);
  // Handles the queued messages immediately, so the status texts can be read without running the
  // event loop.
  page->DrainMessages();
  EXPECT_EQ(page->List()->GetItemText(0, 3), "Download successfully!");
  EXPECT_EQ(page->List()->GetItemText(1, 3), "Can not find phone!");
  EXPECT_TRUE(KeepPicture(&frame, ARTIFACT_DIR, "parvo-main-window"));
  ModalAnswerer ok;
  frame.close();
}

}  // namespace
