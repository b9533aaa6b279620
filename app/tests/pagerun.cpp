#include "app/tests/pagerun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest/QTest>
#include <filesystem>

#include "app/downloadpagebase.h"
#include "app/listctrlex.h"
#include "app/qtcommon/testing/modal.h"
#include "testing/phonesim/standard_phone.h"

PageRun::PageRun() {
  // The plug-ins come from the build's program folder.
  const std::string built = BUILD_PROGRAM_DIR;
  for (const char* lib : {"libLathen.so", "libPellik.so", "libMirrow.so", "libCorvex.so"})
    if (std::filesystem::exists(built + lib)) std::filesystem::create_symlink(built + lib, folder.File(lib));
}

PageRun::~PageRun() {
  if (frame_) {
    ModalAnswerer ok;
    frame_->close();
    frame_.reset();
  }
  if (sim) sim->Stop();
}

bool PageRun::StartPhone(const std::function<void(phonesim::PhoneModel&)>& setup) {
  phonesim::PhoneSim::Options o;
  o.portDir = folder.PortDir();
  o.comName = "COM7";
  // A restart keeps the phone away for a small part of the worker's scaled
  // reopen window (about 0.7 s in all), so that a loaded machine, which
  // delays the phone's return, does not make the worker give up on it.
  o.restartAwayMs = 50;
  sim = std::make_unique<phonesim::PhoneSim>(o);
  phonesim::MakeStandardPhone(*sim);
  if (setup) {
    auto lock = sim->Lock();
    setup(sim->Model());
  }
  return sim->Start();
}

CMainFrame& PageRun::Frame() {
  if (!frame_) {
    frame_ = std::make_unique<CMainFrame>();
    frame_->resize(1200, 500);
    frame_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  }
  return *frame_;
}

bool PageRun::RunRowToEnd(CDownloadPageBase* page, int row) {
  CListCtrlEx* list = page->List();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(row, kColButton).center());
  QElapsedTimer t;
  t.start();
  bool started = false;
  while (t.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    started = started || page->RowRunning(row);
    if (started && !page->RowRunning(row)) return true;
  }
  return false;
}
