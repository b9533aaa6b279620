// The NV restore page in a window of its own, over ports that link to
// pseudo-terminals: its controls, its checks before a restore, and the
// restores that end before any item is written.
#include "app/nvpage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>
#include <memory>
#include <vector>

#include "app/nvwritethread.h"
#include "app/qtcommon/testing/modal.h"
#include "app/tests/progfolder.h"
#include "platform/porttable.h"
#include "platform/timing.h"
#include "testing/support/pty.h"

namespace {

QStringList Items(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

QStringList Lines(const QListWidget* log) {
  QStringList out;
  for (int i = 0; i < log->count(); ++i) out << log->item(i)->text();
  return out;
}

// The page in a window, its ports linked to pseudo-terminals that nobody
// answers.
class NvPageBench {
 public:
  explicit NvPageBench(std::vector<int> ports) : table_(folder.PortDir()) {
    for (int n : ports) Link(n);
    window.resize(900, 600);
    page = new CNVPage(&window);
    page->Create(103, &window);
    page->setGeometry(0, 0, 900, 600);
    page->show();
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  ~NvPageBench() {
    page->DestroyWindow();
    delete page;
  }

  void Link(int n) {
    ptys_.push_back(std::make_unique<testsupport::PtyPair>());
    table_.Link("COM" + std::to_string(n), ptys_.back()->SlavePath());
  }
  // The port's device goes away; the port stays in the list.
  void Unplug(int n) {
    table_.Unlink("COM" + std::to_string(n));
    table_.Link("COM" + std::to_string(n), folder.File("gone"));
  }
  // Presses Write NV and lets the page run until the restore has ended.
  bool WriteAndWait() {
    page->WriteButton()->click();
    return WaitRestore();
  }
  bool WaitRestore() {
    QElapsedTimer t;
    t.start();
    while (page->Restoring() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return !page->Restoring();
  }

  TestProgramFolder folder;
  QWidget window;
  CNVPage* page = nullptr;

 private:
  plat::PortTable table_;
  std::vector<std::unique_ptr<testsupport::PtyPair>> ptys_;
};

TEST(NvPage, StartsWithItsTextsAndTheSortedPortsAndRefreshFindsNewOnes) {
  NvPageBench b({3, 10, 4});
  CNVPage* p = b.page;
  EXPECT_EQ(p->findChild<QGroupBox*>()->title(), "Config");
  QStringList labels;
  for (const QLabel* l : p->findChildren<QLabel*>()) labels << l->text();
  for (const char* text : {"NV File", "Port", "Progress", "0", "100%"}) EXPECT_TRUE(labels.contains(text)) << text;
  EXPECT_EQ(p->BrowseButton()->text(), "Browse...");
  EXPECT_EQ(p->RefreshButton()->text(), "Refresh");
  EXPECT_EQ(p->WriteButton()->text(), "Write NV");
  EXPECT_EQ(p->SpcCheck()->text(), "SPC");
  EXPECT_FALSE(p->SpcCheck()->isChecked());
  EXPECT_FALSE(p->SpcEdit()->isEnabled());
  EXPECT_EQ(p->SpcEdit()->maxLength(), 6);
  EXPECT_TRUE(p->FileEdit()->isReadOnly());
  EXPECT_EQ(p->ProgressBar()->minimum(), 0);
  EXPECT_EQ(p->ProgressBar()->maximum(), 100);
  EXPECT_EQ(p->ProgressBar()->value(), 0);
  EXPECT_EQ(p->m_spc, "739218");

  // Sorted as text, the first one chosen.
  EXPECT_EQ(Items(p->PortCombo()), QStringList({"COM10", "COM3", "COM4"}));
  EXPECT_EQ(p->PortCombo()->currentText(), "COM10");

  b.Link(2);
  p->PortCombo()->setCurrentIndex(2);
  p->RefreshButton()->click();
  EXPECT_EQ(Items(p->PortCombo()), QStringList({"COM10", "COM2", "COM3", "COM4"}));
  EXPECT_EQ(p->PortCombo()->currentIndex(), 0);
}

TEST(NvPage, WriteNvWithoutAFileAsksForOneAndStartsNothing) {
  NvPageBench b({3});
  ModalAnswerer answer;
  b.page->WriteButton()->click();
  ASSERT_EQ(answer.boxes.size(), 1u);
  EXPECT_EQ(answer.boxes[0].text, "Please select file!");
  EXPECT_EQ(answer.boxes[0].caption, "Parvo");
  EXPECT_FALSE(b.page->Restoring());
  EXPECT_FALSE(b.page->Writer()->IsRunning());
  EXPECT_EQ(b.page->Log()->count(), 0);
}

TEST(NvPage, BrowseStartsInTheBackupFolderAndCancelKeepsTheFile) {
  NvPageBench b({3});
  const std::string chosen = b.folder.Write("Backup/phone one.qnv", "ONVID:\r\n");
  ModalAnswerer answer;
  // A bare name is taken from the folder the dialog shows.
  answer.chooseFile = "phone one.qnv";
  b.page->BrowseButton()->click();
  ASSERT_EQ(answer.fileDialogs.size(), 1u);
  EXPECT_EQ(answer.fileDialogs[0].filters, QStringList({"All file (*.qnv)"}));
  EXPECT_EQ(answer.fileDialogs[0].defaultSuffix, "qnv");
  EXPECT_EQ(b.page->FileEdit()->text().toStdString(), chosen);
  EXPECT_EQ(b.page->m_filePath.toStdString(), chosen);

  answer.chooseFile.clear();
  b.page->BrowseButton()->click();
  EXPECT_EQ(answer.fileDialogs.size(), 2u);
  EXPECT_EQ(b.page->FileEdit()->text().toStdString(), chosen);
}

TEST(NvPage, TheSpcBoxEnablesAnEmptiedEditAndAClearedBoxKeepsTheCode) {
  NvPageBench b({});
  CNVPage* p = b.page;
  p->m_filePath = QString::fromStdString(b.folder.Write("nv.qnv", ""));
  QTest::mouseClick(p->SpcCheck(), Qt::LeftButton);
  EXPECT_TRUE(p->SpcEdit()->isEnabled());
  QTest::keyClicks(p->SpcEdit(), "1234567");
  EXPECT_EQ(p->SpcEdit()->text(), "123456");
  QTest::mouseClick(p->SpcCheck(), Qt::LeftButton);
  EXPECT_EQ(p->m_spcFlag, 0);
  EXPECT_FALSE(p->SpcEdit()->isEnabled());
  EXPECT_EQ(p->SpcEdit()->text(), "123456");
  ASSERT_TRUE(b.WriteAndWait());
  EXPECT_EQ(p->m_spc, "123456");

  // Ticked again: emptied, and an empty code is the default one, the
  // configured one when config.ini gives one.
  QTest::mouseClick(p->SpcCheck(), Qt::LeftButton);
  EXPECT_EQ(p->m_spcFlag, 1);
  EXPECT_EQ(p->SpcEdit()->text(), "");
  ASSERT_TRUE(b.WriteAndWait());
  EXPECT_EQ(p->m_spc, "739218");
  b.folder.WriteConfig({{"FUNCTION/DEFAULTSPC", "135790"}});
  ASSERT_TRUE(b.WriteAndWait());
  EXPECT_EQ(p->m_spc, "135790");
}

// Waits for the silent phone and its pauses run short.
TEST(NvPage, RestoresThatEndBeforeAnyItemLeaveTheirLogLine) {
  plat::RealClock clock(0.001, 0.02, 10);
  plat::ScopedTiming timing(clock);
  struct Case {
    const char* name;
    std::vector<int> ports;
    bool unplugged;  // the port's device is gone after the list was made
    QStringList log;
  } cases[] = {
      {"no port", {}, false, {"No port selected!"}},
      {"port gone", {9}, true, {"Can not open port!"}},
      {"no phone answers", {5}, false, {"Change to offline mode...", "Change to offline mode fail!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NvPageBench b(c.ports);
    if (c.unplugged) b.Unplug(9);
    b.page->m_filePath = QString::fromStdString(b.folder.Write("nv.qnv", ""));
    b.page->Log()->addItem("from the run before");
    b.page->WriteButton()->click();
    // While it runs, neither the button nor a second press starts another.
    EXPECT_FALSE(b.page->WriteButton()->isEnabled());
    b.page->OnWriteNV();
    ASSERT_TRUE(b.WaitRestore());
    EXPECT_EQ(Lines(b.page->Log()), c.log);
    EXPECT_TRUE(b.page->WriteButton()->isEnabled());
    EXPECT_EQ(b.page->ProgressBar()->value(), 0);
    EXPECT_EQ(b.page->PercentText()->text(), "");
  }
}

// Closing the page during a restore ends the restore's waits at once; the
// worker outlives the page while its thread runs.
TEST(NvPage, ClosingThePageEndsARunningRestore) {
  NvPageBench b({5});
  b.page->m_filePath = QString::fromStdString(b.folder.Write("nv.qnv", ""));
  b.page->WriteButton()->click();
  std::shared_ptr<CNVWriteThread> writer = b.page->Writer();
  ASSERT_TRUE(writer->IsRunning());
  QElapsedTimer t;
  t.start();
  b.page->DestroyWindow();
  EXPECT_FALSE(writer->IsRunning());
  EXPECT_LT(t.elapsed(), 1000);
}

}  // namespace
