/*
 * Exercises the main frame's close question and its device-change handling. Closing goes through a
 * message box that ModalAnswerer answers with a given button while recording its text, caption and
 * icon, and only Ok lets the frame close. The DeviceChange fixture puts a probe library into the
 * program folder and points it, through an environment variable, at a log that gains one line per
 * call. Device-change notices should reach that probe only while the saved-image download count is
 * above zero.
 */
#include "app/mainframe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "app/qtcommon/testing/modal.h"
#include "app/tests/progfolder.h"
#include "engine/common/savedlcount.h"
#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"

namespace {

TEST(MainFrame, CloseAsksAndOnlyOkCloses) {
  TestProgramFolder folder;
  CMainFrame frame;
  frame.show();
  {
    // Scoped to the block, so it answers only the first close and the Ok answerer below takes the
    // second.
    ModalAnswerer cancel(QMessageBox::Cancel);
    EXPECT_FALSE(frame.close());
    ASSERT_EQ(cancel.boxes.size(), 1u);
    EXPECT_EQ(cancel.boxes[0].text, "Are you sure to exit?");
    EXPECT_EQ(cancel.boxes[0].caption, "Flashwell");
    EXPECT_EQ(cancel.boxes[0].icon, QMessageBox::Information);
    EXPECT_TRUE(frame.isVisible());
  }
  ModalAnswerer ok(QMessageBox::Ok);
  EXPECT_TRUE(frame.close());
  EXPECT_FALSE(frame.isVisible());
}

// The switch service of the program folder is a probe that counts its calls.
struct DeviceChange : ::testing::Test {
  TestProgramFolder folder;
  std::string log = folder.File("switch.log");
  testsupport::ScopedEnv probeLog{"TESSAN_PROBE_FILE", log};
  void SetUp() override { std::filesystem::copy_file(TESSAN_PROBE, folder.File("libTessan.so")); }
  // The saved-download count is shared program state, so it is brought back to zero for later
  // tests.
  void TearDown() override {
    while (GetSaveDownloadCount() > 0) DecrementSaveDownloadCount();
  }
  int Calls() const {
    std::string bytes;
    testsupport::ReadFile(log, bytes);
    // Each call leaves one line in the log, so counting newlines counts calls.
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
  }
};

TEST_F(DeviceChange, SwitchServiceRunsOnlyWhileSavedImageDownloadsRun) {
  CMainFrame frame;
  for (WPARAM e : {DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE, DBT_DEVNODES_CHANGED}) EXPECT_EQ(frame.OnDeviceChange(e), 0);
  EXPECT_EQ(Calls(), 0) << "no saved-image download runs";
  IncrementSaveDownloadCount();
  // Of these five events only the three named ones reach the service, which gives 3 calls.
  for (WPARAM e : {DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE, DBT_DEVNODES_CHANGED, DWORD{0x8001}, DWORD{0x0018}})
    EXPECT_EQ(frame.OnDeviceChange(e), 0);
  EXPECT_EQ(Calls(), 3) << "arrival, removal and a changed device set only";
  // With the library gone the notice still returns 0, and the count stays at 3.
  std::filesystem::remove(folder.File("libTessan.so"));
  EXPECT_EQ(frame.OnDeviceChange(DBT_DEVICEARRIVAL), 0) << "a missing service is ignored";
  EXPECT_EQ(Calls(), 3);
}

}  // namespace
