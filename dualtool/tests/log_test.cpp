// The coloured log: colours by type, lines handed over from other threads,
// the merging of progress lines, and the list's scrolling, extent and
// drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <thread>

#include "dualtool/colorlistbox.h"
#include "dualtool/outputmessage.h"
#include "dualtool/tests/window.h"

namespace {

using vantoreltest::kBlack;
using vantoreltest::kBlue;
using vantoreltest::kGreen;
using vantoreltest::kRed;
using vantoreltest::Log;
using vantoreltest::Window;

// Types 0, 1, 2 and 3 give red, green, black and blue, and any other type gives black. The
// 1500-character line arrives cut to 1023 characters.
TEST(ColouredLog, LinesFromAnotherThreadArriveInOrderInTheColourOfTheirType) {
  Window w;
  w.Open();
  std::thread logger([] {
    vantorel::OutputMessage(0, "error %d", 1);
    vantorel::OutputMessage(1, "%s", "success");
    vantorel::OutputMessage(2, "normal '%s'", "boot");
    vantorel::OutputMessage(3, "Arm11 Operation:");
    vantorel::OutputMessage(7, "other");
    vantorel::OutputMessage(2, "%s", std::string(1500, 'x').c_str());
  });
  // Each send waits for the page: the thread ends only once all have landed.
  while (w.LogLines().size() < 6) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // Joined only after all six lines have shown, since each send waits for the page.
  logger.join();
  EXPECT_EQ(w.LogLines(), (Log{{"error 1", kRed},
                               {"success", kGreen},
                               {"normal 'boot'", kBlack},
                               {"Arm11 Operation:", kBlue},
                               {"other", kBlack},
                               {QString(1023, 'x'), kBlack}}));
}

TEST(ColouredLog, ProgressLinesWithTheSameTextBeforeTheirParenthesisAreMerged) {
  Window w;
  w.Open();
  vantorel::CArm11Dlg& page = w.Page();
  // Trace: (1/120) is added and the 119 lines after it are repeats. The 50th repeat is (51/120)
  // and the 100th is (101/120), and each of those replaces the last line. The last 19 repeats
  // change nothing.
  for (int i = 0; i < 120; ++i) page.AddMessage(QString("Restore NV item(%1/120)").arg(i + 1), kBlack);
  // The first is added; each 50th repeat replaces the last line.
  EXPECT_EQ(w.LogLines(), (Log{{"Restore NV item(101/120)", kBlack}}));

  // Merging is keyed on the text before the first parenthesis. A line without one, or starting
  // with one, is always added, and an exact duplicate of a progress line is dropped.
  struct Case {
    const char* what;
    std::vector<QString> lines;
    std::vector<QString> shown;
  } cases[] = {
      {"no parenthesis: never merged", {"OKAY\n", "OKAY\n", "OKAY\n"}, {"OKAY\n", "OKAY\n", "OKAY\n"}},
      {"a parenthesis first: never merged", {"(1)", "(2)"}, {"(1)", "(2)"}},
      {"another text before the parenthesis", {"sending 'boot' (1 KB)... ", "sending 'system' (5 KB)... "},
       {"sending 'boot' (1 KB)... ", "sending 'system' (5 KB)... "}},
      {"the same text after it", {"a(1)", "a(1)"}, {"a(1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty list.
    page.Log().ResetContent();
    for (const QString& line : c.lines) page.AddMessage(line, kBlack);
    std::vector<QString> shown;
    for (const auto& l : w.LogLines()) shown.push_back(l.text);
    EXPECT_EQ(shown, c.shown);
  }

  // A line that is not a repeat starts the count afresh.
  page.Log().ResetContent();
  // Trace: a(0) is added and a(1)–a(29) are 29 repeats, too few to replace. b(0) has other text
  // before its parenthesis, so it is added. b(1)–b(49) are 49 repeats, and b(50), the 50th,
  // replaces b(0) in its own colour.
  for (int i = 0; i < 30; ++i) page.AddMessage(QString("a(%1)").arg(i), kBlack);
  page.AddMessage("b(0)", kBlack);
  for (int i = 1; i < 50; ++i) page.AddMessage(QString("b(%1)").arg(i), kBlack);
  EXPECT_EQ(w.LogLines(), (Log{{"a(0)", kBlack}, {"b(0)", kBlack}}));
  page.AddMessage("b(50)", kBlue);
  EXPECT_EQ(w.LogLines(), (Log{{"a(0)", kBlack}, {"b(50)", kBlue}}));
}

TEST(ColouredLog, TheListKeepsTheNewestLinesInViewAndItsExtentFollowsTheLongest) {
  Window w;
  w.Open();
  vantorel::CColorListBox& list = w.Page().Log();
  // An empty list has an extent of 1, not 0.
  EXPECT_EQ(list.GetHorizontalExtent(), 1);
  EXPECT_EQ(list.GetLastLine(), "");
  for (int i = 0; i < 40; ++i) list.AddLine(QString("line %1").arg(i), kBlack);
  EXPECT_EQ(list.GetTopIndex(), list.verticalScrollBar()->maximum()) << "the end of the log is in view";
  EXPECT_GT(list.GetTopIndex(), 0);
  EXPECT_EQ(list.GetHorizontalExtent(), 6 * 7);
  list.AddLine("a much longer line", kBlack);
  EXPECT_EQ(list.GetHorizontalExtent(), 6 * 18);
  list.AddLine("short", kBlack);
  EXPECT_EQ(list.GetHorizontalExtent(), 6 * 18);

  list.ReplaceLast("replaced", kRed);
  // ReplaceLast keeps the count at the 42 lines added.
  EXPECT_EQ(list.GetCount(), 42);
  EXPECT_EQ(list.GetLastLine(), "replaced");
  EXPECT_EQ(list.GetItemData(41), kRed);

  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetHorizontalExtent(), 1);
  // On an empty list ReplaceLast adds the line.
  list.ReplaceLast("only", kBlue);
  EXPECT_EQ(list.GetCount(), 1);
  list.AddLine("ab", kBlack);
  // 24 comes from "only" (4 × 6), not from "ab" (12), so replaced text counts toward the extent as
  // well.
  EXPECT_EQ(list.GetHorizontalExtent(), 6 * 4) << "the longest since the clearing";
}

// A selected coloured line is filled with its colour and written in the
// inverse colour; an unselected one is written in its colour on the window.
TEST(ColouredLog, ALineIsDrawnInItsColourAndInverseWhenSelected) {
  Window w;
  w.Open();
  vantorel::CColorListBox& list = w.Page().Log();
  list.AddLine("MMMMMMMMMMMMMMMMMMMM", kRed);
  list.AddLine("MMMMMMMMMMMMMMMMMMMM", kRed);
  list.setCurrentRow(1);
  QApplication::processEvents();
  const QImage image = list.viewport()->grab().toImage();
  // Pixels of a row near a colour (text edges are blended).
  auto countIn = [&](int row, QRgb color) {
    const QRect r = list.visualItemRect(list.item(row));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x < r.left() + 100; ++x) {
        const QRgb p = image.pixel(x, y);
        // A tolerance of 70 per channel counts the blended edges of the glyphs as the colour.
        n += std::abs(qRed(p) - qRed(color)) < 70 && std::abs(qGreen(p) - qGreen(color)) < 70 &&
             std::abs(qBlue(p) - qBlue(color)) < 70;
      }
    return n;
  };
  const QRgb red = qRgb(255, 0, 0);
  // Cyan, 0,255,255, is the inverse of red, 255,0,0.
  const QRgb cyan = qRgb(0, 255, 255);
  EXPECT_GT(countIn(0, red), 20) << "unselected: red text";
  EXPECT_EQ(countIn(0, cyan), 0);
  // Over 300 pixels means the row's background is filled, not just its text drawn.
  EXPECT_GT(countIn(1, red), 300) << "selected: a red background";
  EXPECT_GT(countIn(1, cyan), 20) << "selected: the inverse colour for the text";
}

}  // namespace
