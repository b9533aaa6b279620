#include "app/tests/pagefixture.h"

#include <QApplication>
#include <QtTest/QTest>
#include <unistd.h>

#include "platform/porttable.h"

PageHarness::PageHarness(const ConfigKeys& keys, std::vector<int> ports, bool brokenConfig)
    : folder(keys, brokenConfig) {
  plat::PortTable table(folder.PortDir());
  for (int n : ports) {
    ptys_.push_back(std::make_unique<testsupport::PtyPair>());
    table.Link("COM" + std::to_string(n), ptys_.back()->SlavePath());
  }
  window.resize(900, 600);
}

PageHarness::~PageHarness() {
  if (page) {
    page->DestroyWindow();
    delete page;
  }
}

void PageHarness::Create() {
  page = new TestDownloadPage(&window);
  page->Create(102, &window);
  page->setGeometry(0, 0, 900, 600);
  page->show();
  window.show();
  (void)QTest::qWaitForWindowExposed(&window);
}

std::shared_ptr<ScriptedWorker> PageHarness::Worker(int row) const {
  return std::dynamic_pointer_cast<ScriptedWorker>(page->Worker(row));
}

void PageHarness::ClickRow(int row) {
  QWidget* view = List()->viewport();
  const QPoint at = List()->GetCellRect(row, kColButton).center();
  QTest::mouseClick(view, Qt::LeftButton, {}, at);
  Flush();
}

void PageHarness::Flush() {
  QApplication::sendPostedEvents();
  page->DrainMessages();
}

void PageHarness::WaitWorkers() {
  for (int i = 0; i < page->WorkerCount(); ++i)
    if (auto w = page->Worker(i)) w->Wait(5000);
}

std::string PageHarness::Image(const std::string& name) { return folder.Write("App/" + name, "image " + name); }
