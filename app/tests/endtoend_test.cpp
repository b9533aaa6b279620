// Parvo's Single-Download page with its real worker and plug-ins, against
// the simulated phone on a pseudo-terminal: Start pressed as a person does,
// the row ends green with the phone's version, the image in the phone's flash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <filesystem>

#include "app/downloadpage.h"
#include "app/listctrlex.h"
#include "app/mainframe.h"
#include "app/parvoview.h"
#include "app/qtcommon/testing/modal.h"
#include "app/tests/progfolder.h"
#include "engine/common/registryvalues.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "testing/phonesim/phonesim.h"
#include "testing/phonesim/standard_phone.h"
#include <QtTest/QTest>

namespace {

std::string Pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
  return s;
}

TEST(EndToEnd, StartOnTheSingleDownloadPageFlashesTheSimulatedPhone) {
  TestProgramFolder folder;
  // The plug-ins come from the build's program folder.
  const std::string built = BUILD_PROGRAM_DIR;
  for (const char* lib : {"libLathen.so", "libPellik.so", "libMirrow.so"})
    if (std::filesystem::exists(built + lib)) std::filesystem::create_symlink(built + lib, folder.File(lib));
  const std::string app = Pattern(40000, 3);
  const std::string appPath = folder.Write("App/sample.bin", app);
  folder.Write("Ram/loader_UART.bin", Pattern(4097, 1));
  plat::RegistryStore().WriteValue(std::string(kRegDownloadPage) + "\\AppFileList", "FILE00", appPath);

  phonesim::PhoneSim::Options o;
  o.portDir = folder.PortDir();
  o.comName = "COM7";
  phonesim::PhoneSim sim(o);
  phonesim::MakeStandardPhone(sim);
  ASSERT_TRUE(sim.Start());
  // Pauses run at a fiftieth of their length; waits for the phone keep theirs.
  plat::RealClock clock(0.02, 1.0, 500);
  plat::ScopedTiming timing(clock);

  CMainFrame frame;
  frame.resize(1200, 500);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  auto* page = dynamic_cast<CDownloadPage*>(frame.View()->Page(kSinglePage));
  ASSERT_NE(page, nullptr);
  CListCtrlEx* list = page->List();
  ASSERT_EQ(list->GetItemCount(), 1);
  ASSERT_EQ(list->GetItemText(0, kColPort), "COM7");

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(0, kColButton).center());
  QElapsedTimer t;
  t.start();
  bool started = false;
  while (t.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    started = started || page->RunningCount() > 0;
    if (started && page->RunningCount() == 0) break;
  }
  ASSERT_TRUE(started);
  ASSERT_EQ(page->RunningCount(), 0) << list->GetItemText(0, kColStatus).toStdString();
  EXPECT_EQ(list->GetItemText(0, kColStatus), "Download successfully!");
  EXPECT_EQ(list->GetCell(0, kColStatus)->text, RGB(0, 128, 0));
  EXPECT_EQ(list->GetCell(0, kColProgress)->progressPos, 100);
  EXPECT_EQ(list->GetItemText(0, kColVersion), "VX100A07");
  EXPECT_TRUE(list->GetCell(0, kColButton)->enabled);
  EXPECT_TRUE(page->StartAllButton()->isEnabled());
  {
    auto lock = sim.Lock();
    EXPECT_EQ(sim.Model().download.nor.Read(0x20000, app.size()), phonesim::Bytes(app.begin(), app.end()));
  }
  ModalAnswerer ok;
  frame.close();
  sim.Stop();
}

}  // namespace
