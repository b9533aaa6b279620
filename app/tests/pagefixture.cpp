/*
 * Implements the bench that hosts one download page for a test. The constructor sets up the
 * program folder and links each requested COM number to a new pseudo-terminal in that folder's
 * port table. Install then creates the page inside the bench's window and shows it. Clicks and
 * starts go through Flush, which delivers posted Qt events and drains the page's own messages;
 * WaitWorkers then waits for each worker's run. The bench owns the installed page, and its
 * destructor destroys the page's window before deleting it.
 */
#include "app/tests/pagefixture.h"

#include <QApplication>
#include <QtTest/QTest>
#include <unistd.h>

#include <QPushButton>

#include "engine/common/registryvalues.h"
#include "platform/porttable.h"
#include "platform/registry.h"
#include "testing/support/tempdir.h"

PageBench::PageBench(const ConfigKeys& keys, std::vector<int> ports, bool brokenConfig)
    : folder(keys, brokenConfig) {
  plat::PortTable table(folder.PortDir());
  // The pty pairs are kept in ptys_, so the device each link names stays open for the bench's
  // whole life and not just this constructor.
  for (int n : ports) {
    ptys_.push_back(std::make_unique<testsupport::PtyPair>());
    table.Link("COM" + std::to_string(n), ptys_.back()->SlavePath());
  }
  window.resize(900, 600);
}

PageBench::~PageBench() {
  // base_ stays null until Install is called, so a bench that never got a page deletes nothing.
  if (base_) {
    base_->DestroyWindow();
    delete base_;
  }
}

void PageBench::Install(CDownloadPageBase* page, UINT templateId) {
  // Keeping the page here hands ownership to the bench; the destructor's DestroyWindow and delete
  // rely on it.
  base_ = page;
  page->Create(templateId, &window);
  page->setGeometry(0, 0, 900, 600);
  page->show();
  window.show();
  (void)QTest::qWaitForWindowExposed(&window);
}

void PageBench::ClickRow(int row) {
  QWidget* view = List()->viewport();
  // Takes the centre of the row's button cell in viewport coordinates, as a real mouse click
  // would.
  const QPoint at = List()->GetCellRect(row, kColButton).center();
  QTest::mouseClick(view, Qt::LeftButton, {}, at);
  // Flushes so that whatever the click posted is handled before the caller checks the page.
  Flush();
}

void PageBench::StartAndWait(bool startAll, int row) {
  if (startAll) {
    base_->StartAllButton()->click();
    Flush();
  } else {
    ClickRow(row);
  }
  WaitWorkers();
}

void PageBench::Flush() {
  QApplication::sendPostedEvents();
  base_->DrainMessages();
}

void PageBench::WaitWorkers() {
  // Slots with no worker are skipped, and each wait is limited to 5000, so a stuck worker cannot
  // hold the test forever.
  for (int i = 0; i < base_->WorkerCount(); ++i)
    if (auto w = base_->Worker(i)) w->Wait(5000);
}

std::string PageBench::Image(const std::string& name) { return folder.Write("App/" + name, "image " + name); }

bool PageBench::StoreHolds(const std::string& text) const {
  std::string store;
  // Reads the whole store file as plain text and does a substring search, so a match may fall in a
  // key name as well as in a value.
  testsupport::ReadFile(folder.RegistryFile(), store);
  return store.find(text) != std::string::npos;
}

void SetHistory(const std::string& key, const std::vector<std::string>& paths) {
  plat::RegistryStore store;
  for (size_t i = 0; i < paths.size(); ++i) {
    char name[8];
    // The index becomes a two-digit name, so i = 3 gives "FILE03"; the eight-byte buffer also fits
    // "FILE100".
    std::snprintf(name, sizeof name, "FILE%02d", static_cast<int>(i));
    store.WriteValue(key, name, paths[i]);
  }
}

std::string StoredValue(const std::string& key, const char* value) {
  std::string text = "<none>";
  RegReadString(key, value, text);
  return text;
}
