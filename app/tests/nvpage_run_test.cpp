// The NV restore page in the main window, shown through its tab button,
// writing backup files into the simulated phone on a pseudo-terminal: the
// items that landed in the phone, the code that opened it, and the log line
// by line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "app/nvpage.h"
#include "app/parvoview.h"
#include "app/qtcommon/testing/modal.h"
#include "app/qtcommon/testing/picture.h"
#include "app/tests/pagerun.h"
#include "engine/common/nvfile.h"
#include "testing/support/tempdir.h"

namespace {

using Item = std::vector<std::uint8_t>;

constexpr int kRfItems = 8;

Item Data(unsigned seed) {
  Item d(kNvItemSize);
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(i * 5 + seed * 31 + 1);
  return d;
}

Item Value(std::uint64_t v) {
  Item d(kNvItemSize, 0);
  for (int i = 0; i < 8; ++i) d[static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  return d;
}

std::string RfName(int i) { return "RF_ITEM_" + std::to_string(i); }
int RfId(int i) { return 20000 + i; }

QString Line(const std::string& name, int id, bool ok) {
  return QString::fromStdString("Write " + name + "(" + std::to_string(id) + ")") +
         (ok ? "\t\t\t\t\t\t\t\tOK!!!" : "\t\t\t\t\t\t\t\tFAIL!!!");
}

QStringList Lines(const QListWidget* log) {
  QStringList out;
  for (int i = 0; i < log->count(); ++i) out << log->item(i)->text();
  return out;
}

class NvRestoreRun : public PageRun {
 protected:
  NvRestoreRun() {
    // Eight RF items and two of the maker's items; an item of the QCN list is
    // not restored by this page.
    std::string rf;
    for (int i = 1; i <= kRfItems; ++i) rf += RfName(i) + "," + std::to_string(RfId(i)) + ",READWRITE,<v>DWORD,\r\n";
    folder.Write("NV Decoder.ovd", rf);
    folder.Write("Lumora NV File.ovd", "ORVO_LOCK,30001,READWRITE,<a>BYTE,\r\nORVO_MODEL,30002,READ,<b>WORD,\r\n");
    folder.Write("QCN NV File.ovd", "QCN_ITEM,40001,READWRITE,<c>BYTE,\r\n");
  }

  // A backup file in the Backup folder with the given items.
  std::string Backup(const std::string& name, const std::map<WORD, Item>& items) {
    CNVFile nv;
    for (const auto& [id, data] : items) nv.SetItem(id, data.data());
    const std::string path = folder.File("Backup/" + name);
    EXPECT_TRUE(nv.SaveBackup(path));
    return path;
  }

  // Every RF and maker's item, a QCN item and the ESN.
  std::map<WORD, Item> FullBackup() {
    std::map<WORD, Item> items{{0, Value(0x12345678)}, {30001, Data(101)}, {30002, Data(102)}, {40001, Data(103)}};
    for (int i = 1; i <= kRfItems; ++i) items[static_cast<WORD>(RfId(i))] = Data(static_cast<unsigned>(i));
    return items;
  }

  // The page shown through its tab button, with the phone's port chosen.
  CNVPage* OpenPage() {
    Frame().View()->TabButton(kNvPage)->click();
    auto* page = dynamic_cast<CNVPage*>(Frame().View()->Page(kNvPage));
    if (!page) return nullptr;
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->PortCombo()->currentText(), "COM7");
    QObject::connect(page->ProgressBar(), &QProgressBar::valueChanged, [this](int v) { progress.push_back(v); });
    return page;
  }

  // Chooses the file with Browse, presses Write NV and lets the window run
  // until the restore has ended.
  bool Restore(CNVPage* page, const std::string& file) {
    {
      ModalAnswerer answer;
      answer.chooseFile = QString::fromStdString(file);
      page->BrowseButton()->click();
    }
    if (page->FileEdit()->text().toStdString() != file) return false;
    page->WriteButton()->click();
    if (!page->Restoring()) return false;
    QElapsedTimer t;
    t.start();
    while (page->Restoring() && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !page->Restoring();
  }

  std::vector<int> progress;
};

TEST_F(NvRestoreRun, WriteNvRestoresTheBackupIntoThePhoneWithTheTypedCode) {
  const std::string file = Backup("0x12345678_COM7_10_11_12.qnv", FullBackup());
  ASSERT_TRUE(StartPhone([](phonesim::PhoneModel& m) {
    m.diag.spc = "246810";
    m.diag.esn = 0x0BADCAFE;
  }));
  CNVPage* page = OpenPage();
  ASSERT_NE(page, nullptr);
  // The code typed with the box ticked is still used after the box is cleared.
  QTest::mouseClick(page->SpcCheck(), Qt::LeftButton);
  QTest::keyClicks(page->SpcEdit(), "246810");
  QTest::mouseClick(page->SpcCheck(), Qt::LeftButton);
  ASSERT_TRUE(Restore(page, file));

  QStringList expected{"Change to offline mode..."};
  for (int i = 1; i <= kRfItems; ++i) expected << Line(RfName(i), RfId(i), true);
  expected << Line("ORVO_LOCK", 30001, true) << Line("ORVO_MODEL", 30002, true) << Line("ESN/MEID", 0, true)
           << "Wait the phone to restart..."
           << "Write NV OK!";
  EXPECT_EQ(Lines(page->Log()), expected);
  EXPECT_EQ(page->Log()->currentRow(), page->Log()->count() - 1);
  EXPECT_EQ(progress, std::vector<int>({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(page->PercentText()->text(), "100%");
  EXPECT_TRUE(page->WriteButton()->isEnabled());
  // Kept as a picture for a look by eye.
  EXPECT_TRUE(KeepPicture(&Frame(), ARTIFACT_DIR, "parvo-nv-page"));
  for (const QString& line : Lines(page->Log())) EXPECT_FALSE(line.contains("246810")) << line.toStdString();
  std::string registry;
  testsupport::ReadFile(folder.RegistryFile(), registry);
  EXPECT_EQ(registry.find("246810"), std::string::npos);

  auto lock = sim->Lock();
  const phonesim::DiagState& d = sim->Model().diag;
  const std::map<WORD, Item> items = FullBackup();
  for (WORD id : {20001, 20002, 20003, 20004, 20005, 20006, 20007, 20008, 30001, 30002}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(d.nv.count(id), 1u);
    EXPECT_EQ(d.nv.at(id).data, items.at(id));
    EXPECT_EQ(d.nv.at(id).writes, 1);
  }
  EXPECT_EQ(d.nv.count(40001), 0u) << "QCN items are not restored here";
  EXPECT_EQ(d.esn, 0x12345678u);
  EXPECT_EQ(d.spcRejected, 0);
  EXPECT_EQ(d.resets, 1);
}

// Restores that write less than the whole backup; each still restarts the
// phone, and only a backup that simply holds no identity ends "Write NV OK!".
TEST_F(NvRestoreRun, RestoresThatCannotWriteEverythingSayWhatFailed) {
  struct Case {
    const char* name;
    std::function<void(phonesim::PhoneModel&)> phone;
    std::map<WORD, Item> items;
    std::function<void(const std::string& file)> edit;  // applied to the written backup
    QStringList log;
    std::map<WORD, int> writes;  // writes that reached the phone's cells
  };
  const std::map<WORD, Item> twoItems{{0, Value(0x12345678)}, {20001, Data(1)}, {30002, Data(2)}};
  const Case cases[] = {
      {"the phone refuses the default code",
       [](phonesim::PhoneModel& m) { m.diag.spc = "246810"; },
       twoItems,
       nullptr,
       {"Change to offline mode...", Line(RfName(1), 20001, false), Line("ORVO_MODEL", 30002, false),
        Line("ESN/MEID", 0, false), "Wait the phone to restart...", "Write NV FAIL!"},
       {}},
      {"a backup whose identity line was edited writes nothing",
       nullptr,
       twoItems,
       [](const std::string& file) {
         std::string bytes;
         testsupport::ReadFile(file, bytes);
         ASSERT_EQ(bytes.rfind("0 = 120,", 0), 0u);
         bytes[4] = '9';
         std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
       },
       {"Change to offline mode...", "      Read NV items from backup file FAIL!!!",
        "Wait the phone to restart...", "Write NV FAIL!"},
       {}},
      {"a backup without ESN or MEID",
       nullptr,
       {{20001, Data(1)}},
       nullptr,
       {"Change to offline mode...", Line(RfName(1), 20001, true), "      Read ESN/MEID form backup file FAIL!!!",
        "Wait the phone to restart...", "Write NV OK!"},
       {{20001, 1}}},
      {"an MEID for a phone without MEID support",
       [](phonesim::PhoneModel& m) {
         m.diag.meidFeature = false;
         m.diag.nv.clear();
       },
       {{1943, Value(0xA1000099887766)}, {20001, Data(1)}},
       nullptr,
       {"Change to offline mode...", Line(RfName(1), 20001, true), Line("ESN/MEID", 0, true),
        "Phone is not support MEID! Write MEID FAIL!!!", "Wait the phone to restart...", "Write NV FAIL!"},
       {{20001, 1}, {1943, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress.clear();
    const std::string file = Backup(std::string(c.name) + ".qnv", c.items);
    if (c.edit) c.edit(file);
    ASSERT_TRUE(StartPhone(c.phone));
    CNVPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Restore(page, file));
    EXPECT_EQ(Lines(page->Log()), c.log);
    EXPECT_EQ(page->ProgressBar()->value(), 100);
    auto lock = sim->Lock();
    const phonesim::DiagState& d = sim->Model().diag;
    std::map<WORD, int> writes;
    for (const auto& [id, cell] : d.nv)
      if (cell.writes) writes[id] = cell.writes;
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(d.esn, phonesim::DiagState{}.esn) << "no case writes the phone's ESN";
    EXPECT_EQ(d.resets, 1);
    lock.unlock();
    sim->Stop();
  }
}

// Where the result of each item line starts in the log as drawn: the last
// stretch of ink in the row, after a gap wider than any between letters.
// The result must end inside the log's view.
std::vector<int> ResultStarts(QListWidget* log) {
  const QImage shot = log->viewport()->grab().toImage();
  const qreal dpr = shot.devicePixelRatio();
  std::vector<int> starts;
  for (int row = 0; row < log->count(); ++row) {
    if (!log->item(row)->text().contains('\t')) continue;
    const QRect r = log->visualItemRect(log->item(row));
    const int y = static_cast<int>((r.top() + r.height() / 2) * dpr);
    const QRgb background = shot.pixel(1, y);
    auto ink = [&](int x) {
      for (int dy = -3; dy <= 3; ++dy)
        if (shot.pixel(x, y + dy) != background) return true;
      return false;
    };
    int x = shot.width() - 1;
    while (x > 0 && !ink(x)) --x;
    EXPECT_LT(x, shot.width() - 4) << "the result reaches the log's edge";
    for (int gap = 0; x > 0 && gap < 20; --x) gap = ink(x) ? 0 : gap + 1;
    starts.push_back(static_cast<int>((x + 21) / dpr));
  }
  return starts;
}

TEST_F(NvRestoreRun, TheResultsStandInOneColumnWhateverTheNamesLength) {
  folder.Write("NV Decoder.ovd",
               "RF,20001,READWRITE,<v>DWORD,\r\n"
               "RF_TX_GAIN,20002,READWRITE,<v>DWORD,\r\n"
               "RF_RX_CALIBRATION_TABLE_BAND2,20003,READWRITE,<v>DWORD,\r\n");
  const std::string file =
      Backup("names.qnv", {{0, Value(0x12345678)}, {20001, Data(1)}, {20002, Data(2)}, {20003, Data(3)}});
  ASSERT_TRUE(StartPhone());
  CNVPage* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Restore(page, file));
  const std::vector<int> starts = ResultStarts(page->Log());
  ASSERT_EQ(starts.size(), 4u) << Lines(page->Log()).join('|').toStdString();
  for (int start : starts) EXPECT_EQ(start, starts[0]) << testing::PrintToString(starts);
  // Right of the longest name.
  const QFontMetrics fm = page->Log()->fontMetrics();
  EXPECT_GT(starts[0], fm.horizontalAdvance("Write RF_RX_CALIBRATION_TABLE_BAND2(20003)"));
}

TEST_F(NvRestoreRun, APhoneThatStaysOnlineGetsNothingWritten) {
  const std::string file = Backup("nv.qnv", FullBackup());
  ASSERT_TRUE(StartPhone());
  phonesim::Fault refuse;
  refuse.code = 0x29;  // mode change
  refuse.times = 0;
  refuse.kind = phonesim::FaultKind::ErrorReply;
  refuse.reply = {0x13, 0x29, 0x01, 0x00};
  sim->AddFault(refuse);
  CNVPage* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Restore(page, file));
  EXPECT_EQ(Lines(page->Log()), QStringList({"Change to offline mode...", "Change to offline mode fail!"}));
  EXPECT_TRUE(progress.empty());
  const std::vector<int> codes = sim->LoggedCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x29), 2) << "two rounds";
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0C), 10) << "five status reads a round";
  for (int code : {0x27, 0x41}) EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 0) << code;
  // The port was closed: the next restore opens it again.
  sim->ClearFaults();
  ASSERT_TRUE(Restore(page, file));
  EXPECT_EQ(Lines(page->Log()).last(), "Write NV OK!");
}

}  // namespace
