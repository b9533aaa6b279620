/*
 * Covers the list control's in-cell buttons, its progress cells and its range checks, plus the
 * coloured static text. ListFixture builds two rows, each with a button, a port text and a
 * progress cell, inside a Recorder parent that collects the messages the list posts. Mouse events
 * go to the viewport at cell centres, and a click is reported as WM_LISTCTRL_BUTTON_CLICK carrying
 * the row in wParam and the column in lParam. A click counts only when the button is pressed and
 * released without leaving it, and only when it is enabled at release.
 */
#include "app/listctrlex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QtTest/QTest>

#include "app/colorstatic.h"
#include "app/tests/recorder.h"

namespace {

// A list of two rows: column 0 a button, column 1 text, column 2 progress.
struct ListFixture : ::testing::Test {
  Recorder parent;
  // Created with the Recorder as parent, which owns and deletes it.
  CListCtrlEx* list = nullptr;

  void SetUp() override {
    parent.resize(500, 300);
    list = new CListCtrlEx(&parent);
    list->setGeometry(0, 0, 500, 300);
    list->InsertColumn(0, "Operate", 100);
    list->InsertColumn(1, "Port", 80);
    list->InsertColumn(2, "Progress", 120);
    for (int r = 0; r < 2; ++r) {
      // InsertItem returns the row index it used, 0 then 1 here.
      ASSERT_EQ(list->InsertItem(r, ""), r);
      list->SetItemButton(r, 0, "Start", true);
      list->SetItemText(r, 1, QString("COM%1").arg(r + 1));
      list->SetItemProgress(r, 2, true, "", 0);
    }
    parent.show();
    // Waiting for exposure makes sure cell rectangles are laid out before mouse events are aimed
    // at them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  }

  QPoint Centre(int row, int column) const { return list->GetCellRect(row, column).center(); }
  // The text cell of the same row, used as a place off the button.
  QPoint Outside(int row) const { return Centre(row, 1); }
  QWidget* View() const { return list->viewport(); }
  std::vector<std::pair<WPARAM, LPARAM>> Clicks() {
    // Posted messages are delivered first, so clicks posted just before are seen.
    parent.DrainMessages();
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const auto& m : parent.messages)
      if (m.id == WM_LISTCTRL_BUTTON_CLICK) out.emplace_back(m.wParam, m.lParam);
    return out;
  }
};

enum class Step { PressButton, MoveOut, MoveBack, ReleaseOnButton, ReleaseOutside, Disable, Enable };

struct ClickScript {
  const char* name;
  std::vector<Step> steps;
  size_t clicks;
};

TEST_F(ListFixture, ClickScriptsPostExactlyTheClicksThatCount) {
  const ClickScript scripts[] = {
      {"normal", {Step::PressButton, Step::ReleaseOnButton}, 1},
      {"out", {Step::PressButton, Step::MoveOut, Step::ReleaseOutside}, 0},
      {"out and back", {Step::PressButton, Step::MoveOut, Step::MoveBack, Step::ReleaseOnButton}, 0},
      {"disabled", {Step::Disable, Step::PressButton, Step::ReleaseOnButton}, 0},
      {"disabled before release", {Step::PressButton, Step::Disable, Step::ReleaseOnButton}, 0},
      {"enabled before release", {Step::Disable, Step::PressButton, Step::Enable, Step::ReleaseOnButton}, 1},
  };
  for (const auto& s : scripts) {
    SCOPED_TRACE(s.name);
    parent.messages.clear();
    // Reset before each script, since the Disable scripts leave the button disabled.
    list->SetItemButton(1, 0, "Start", true);
    for (Step step : s.steps) {
      switch (step) {
        // Press and release both use row 1, column 0, so an expected click reads (1, 0).
        case Step::PressButton: QTest::mousePress(View(), Qt::LeftButton, {}, Centre(1, 0)); break;
        case Step::MoveOut: QTest::mouseMove(View(), Outside(1)); break;
        case Step::MoveBack: QTest::mouseMove(View(), Centre(1, 0)); break;
        case Step::ReleaseOnButton: QTest::mouseRelease(View(), Qt::LeftButton, {}, Centre(1, 0)); break;
        case Step::ReleaseOutside: QTest::mouseRelease(View(), Qt::LeftButton, {}, Outside(1)); break;
        case Step::Disable: list->SetItemButton(1, 0, "Start", false); break;
        case Step::Enable: list->SetItemButton(1, 0, "Start", true); break;
      }
    }
    auto clicks = Clicks();
    ASSERT_EQ(clicks.size(), s.clicks);
    if (s.clicks) {
      EXPECT_EQ(clicks[0], std::make_pair(WPARAM{1}, LPARAM{0}));
    }
    // Every script, counted or not, ends with no cell left pressed.
    EXPECT_FALSE(list->GetCell(1, 0)->pressed);
  }
}

// A disabled button still looks pressed under the mouse, but leaving it ends the press and nothing
// is posted.
TEST_F(ListFixture, PressShowsPressedStateAlsoOnDisabledButton) {
  list->SetItemButton(0, 0, "Start", false);
  QTest::mousePress(View(), Qt::LeftButton, {}, Centre(0, 0));
  EXPECT_TRUE(list->GetCell(0, 0)->pressed);
  QTest::mouseMove(View(), Outside(0));
  EXPECT_FALSE(list->GetCell(0, 0)->pressed);
  QTest::mouseMove(View(), Centre(0, 0));
  EXPECT_FALSE(list->GetCell(0, 0)->pressed) << "moving back in presses nothing";
  QTest::mouseRelease(View(), Qt::LeftButton, {}, Centre(0, 0));
  EXPECT_TRUE(Clicks().empty());
}

// Pressing a button cell leaves the selection alone, while pressing a text cell selects that row.
TEST_F(ListFixture, ButtonPressNeverSelectsTheRowTextPressDoes) {
  list->clearSelection();
  QTest::mouseClick(View(), Qt::LeftButton, {}, Centre(1, 0));
  EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
  QTest::mouseClick(View(), Qt::LeftButton, {}, Centre(1, 1));
  ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(list->selectionModel()->selectedRows()[0].row(), 1);
  QTest::mouseClick(View(), Qt::LeftButton, {}, Centre(0, 0));
  EXPECT_EQ(list->selectionModel()->selectedRows()[0].row(), 1) << "button click left the selection alone";
}

TEST_F(ListFixture, FocusStaysOnTheLastPressedButton) {
  QTest::mouseClick(View(), Qt::LeftButton, {}, Centre(0, 0));
  EXPECT_TRUE(list->GetCell(0, 0)->focused);
  QTest::mouseClick(View(), Qt::LeftButton, {}, Centre(1, 0));
  EXPECT_FALSE(list->GetCell(0, 0)->focused);
  EXPECT_TRUE(list->GetCell(1, 0)->focused);
  EXPECT_EQ(Clicks().size(), 2u);
}

// After DeleteAllItems the old press is forgotten, so a release on a new button at the same place
// posts nothing.
TEST_F(ListFixture, DeleteAllItemsForgetsThePressedCell) {
  QTest::mousePress(View(), Qt::LeftButton, {}, Centre(1, 0));
  list->DeleteAllItems();
  EXPECT_EQ(list->GetItemCount(), 0);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(20, 20));
  list->InsertItem(0, "");
  list->SetItemButton(0, 0, "Start", true);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, Centre(0, 0));
  EXPECT_TRUE(Clicks().empty());
}

// Rows run 0 to 1 and columns 0 to 2, so row 2, column 3 and negative indexes are rejected with
// false, -1 or null.
TEST_F(ListFixture, SettersCheckRowAndColumn) {
  EXPECT_EQ(list->InsertItem(-1, "x"), -1);
  EXPECT_FALSE(list->SetItemText(2, 1, "x"));
  EXPECT_FALSE(list->SetItemColor(0, 3, 0, 0));
  EXPECT_FALSE(list->SetItemButton(-1, 0, "x", true));
  EXPECT_FALSE(list->SetItemProgress(0, -1, true, "", 5));
  EXPECT_FALSE(list->SetItemFont(5, 0, nullptr));
  EXPECT_EQ(list->GetRowCells(2), nullptr);
  EXPECT_TRUE(list->SetItemColor(1, 2, RGB(1, 2, 3), RGB(4, 5, 6)));
  EXPECT_EQ(list->GetCell(1, 2)->background, RGB(1, 2, 3));
  EXPECT_EQ(list->GetCell(1, 2)->text, RGB(4, 5, 6));
}

// Progress cells drawn into an image: the frame, the bar and the text.
// Text is drawn smoothed, so its pixels only come near its colour.
bool Near(QColor a, QColor b) {
  // The summed channel difference must stay under 90; for example (0,128,0) against (30,150,20)
  // gives 30+22+20 = 72, which counts as near.
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 90;
}

struct Drawn {
  QImage img;
  int Count(QColor c, QRect area) const {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (Near(img.pixelColor(x, y), c)) ++n;
    return n;
  }
};

Drawn DrawProgress(CListCtrlEx* list, int pos, COLORREF bg, COLORREF bar) {
  list->SetItemProgress(0, 2, true, "", pos);
  list->SetItemColor(0, 2, bg, bar);
  // Magenta fill makes pixels the cell leaves untouched differ from both bar and background.
  Drawn d{QImage(122, 30, QImage::Format_RGB32)};
  d.img.fill(Qt::magenta);
  QPainter p(&d.img);
  list->DrawCell(p, 0, 2, QRect(0, 0, 120, 30), false);
  return d;
}

TEST_F(ListFixture, ProgressCellDrawsFrameBarAndText) {
  const COLORREF bg = RGB(255, 255, 0), bar = RGB(0, 128, 0);  // bg stands out from the blank bar
  const QColor barC = ToQColor(bar), bgC = ToQColor(bg);
  const QRect inner(3, 2, 115, 26);  // inside the frame, image at x + 1
  struct Case {
    int pos;
    bool barShown, textOverBar, textShown;
  } cases[] = {{0, false, false, true}, {-3, false, false, false}, {100, true, true, true}, {250, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pos);
    Drawn d = DrawProgress(list, c.pos, bg, bar);
    EXPECT_EQ(d.img.pixelColor(2, 1), QColor(Qt::black)) << "frame";
    const int barPixels = d.Count(barC, inner);
    if (c.barShown) {
      // More than half of the 115 by 26 inner area, that is over 1495 pixels.
      EXPECT_GT(barPixels, inner.width() * inner.height() / 2);
    } else if (c.textShown) {
      EXPECT_GT(barPixels, 0) << "the text in the bar colour";
      // Under a quarter of the inner area, 747 pixels, so only text strokes can account for them.
      EXPECT_LT(barPixels, inner.width() * inner.height() / 4) << "only the text";
    } else {
      EXPECT_EQ(barPixels, 0);
    }
    EXPECT_EQ(d.Count(bgC, inner) > 0, c.textOverBar);
  }
  EXPECT_EQ(list->GetCell(0, 2)->progressPos, 100) << "250 is stored as 100";
  // The position is clamped to 100 when stored, so 250 draws the same image as 100.
  EXPECT_EQ(DrawProgress(list, 100, bg, bar).img, DrawProgress(list, 250, bg, bar).img);
}

// The coloured static draws no fill of its own: the corner keeps the parent's blue, while the text
// strokes show in red.
TEST(ColorStatic, ParentBackgroundShowsThroughColouredText) {
  QWidget parent;
  parent.resize(200, 40);
  parent.setAutoFillBackground(true);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(10, 20, 200));
  parent.setPalette(pal);
  auto* st = new CColorStatic(&parent);
  st->setGeometry(0, 0, 200, 40);
  QFont f("Arial", 20, QFont::Bold);
  st->setFont(f);
  st->SetTextColor(RGB(255, 0, 0));
  st->SetText("Error");
  QImage img = parent.grab().toImage();
  EXPECT_EQ(img.pixelColor(199, 39), QColor(10, 20, 200));
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == QColor(255, 0, 0)) ++red;
  EXPECT_GT(red, 10);
}

}  // namespace
