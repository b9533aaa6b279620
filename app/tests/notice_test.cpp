/*
 * Checks that a message box raised on another thread is shown on the window's thread. The thread
 * is joined before any events run, so the call must return without waiting for the box; afterwards
 * no notice is left unshown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <thread>

#include "app/msgbox.h"
#include "app/qtcommon/testing/modal.h"
#include "platform/notify.h"

namespace {

TEST(NoticeSink, MessageBoxesFromOtherThreadsShowOnTheWindowsThread) {
  InstallNoticeSink();
  ModalAnswerer answers;
  std::thread([] { plat::ShowMessageBox("Restore NV fail!", "Parvo"); }).join();
  QElapsedTimer t;
  t.start();
  while (answers.boxes.empty() && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  RemoveNoticeSink();
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_EQ(answers.boxes[0].text, "Restore NV fail!");
  EXPECT_EQ(answers.boxes[0].caption, "Parvo");
  EXPECT_TRUE(plat::TakeUnshownNotices().empty());
}

}  // namespace
