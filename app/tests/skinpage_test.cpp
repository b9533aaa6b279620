// The skinned page base: what a repaint does and in which order, and which
// controls let the painted background show through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/qtcommon/dlu.h"
#include "app/mydialog.h"
#include "app/skin.h"
#include "app/tests/progfolder.h"

namespace {

class ProbePage : public CMyDialog {
 public:
  explicit ProbePage(bool listed) : CMyDialog(7, nullptr), listed_(listed) {}
  std::vector<std::string> calls;
  QString m_text = "first";

 protected:
  void InitTransparentControls() override {
    calls.push_back("list");
    if (!listed_) return;
    controls_.AddTransparent(10);
    controls_.AddTransparent(11);
  }
  void CreateControls() override {
    calls.push_back("controls");
    controls_.AddStatic(this, 10, 150, 20, 120, 10);
    auto* radio = new QRadioButton("x", this);
    radio->setGeometry(DluRect(150, 40, 120, 10));
    controls_.Add(11, radio);
  }
  void DrawExtraBitmaps(QPainter&) override { calls.push_back("extras"); }
  void UpdateButtons() override { calls.push_back("buttons"); }
  void DoDataExchange(bool save) override {
    if (save) return;
    calls.push_back("data");
    controls_.SetText(10, m_text);
  }

 private:
  bool listed_;
};

TEST(SkinnedPage, RepaintDrawsInOrderThenRefreshesTheControlsFromTheMembers) {
  TestProgramFolder folder;
  ProbePage page(true);
  ASSERT_TRUE(page.Create(7, nullptr));
  EXPECT_EQ(page.calls, (std::vector<std::string>{"list", "controls", "data"}));
  page.resize(504, 364);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QApplication::processEvents();

  page.calls.clear();
  page.m_text = "second";
  page.resize(510, 370);  // a resize repaints the page
  page.repaint();
  QApplication::processEvents();
  ASSERT_GE(page.calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(page.calls.begin(), page.calls.begin() + 3),
            (std::vector<std::string>{"extras", "buttons", "data"}));
  EXPECT_EQ(dynamic_cast<QLabel*>(page.GetDlgItem(10))->text(), "second");
}

TEST(SkinnedPage, ListedControlsShowTheBackgroundOthersTheirOwn) {
  TestProgramFolder folder;
  for (bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "listed" : "not listed");
    ProbePage page(listed);
    ASSERT_TRUE(page.Create(7, nullptr));
    page.resize(504, 364);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QApplication::processEvents();
    const QImage shot = page.grab().toImage();
    // The skin: the side picture and the divider line, unscaled.
    EXPECT_EQ(shot.pixel(20, 100), SkinBitmap(153).toImage().pixel(6, 84));
    EXPECT_EQ(shot.pixel(200, 302), SkinBitmap(155).toImage().pixel(30, 2));
    for (int id : {10, 11}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(page.IsTransparentControl(id), listed);
      // The control's far end holds no text or mark: what shows there is its
      // background.
      const QRect r = page.GetDlgItem(id)->geometry();
      const QPoint at(r.right() - 2, r.center().y());
      const QColor seen = shot.pixelColor(at);
      // What the page painted there, and the page's plain colour.
      QImage painted(page.size(), QImage::Format_RGB32);
      {
        QPainter p(&painted);
        StretchBitmap(p, SkinBitmap(152), painted.rect());
      }
      if (listed) EXPECT_EQ(seen, painted.pixelColor(at));
      else EXPECT_EQ(seen, page.palette().color(QPalette::Window));
      EXPECT_NE(painted.pixelColor(at), page.palette().color(QPalette::Window));
    }
    page.DestroyWindow();
  }
}

}  // namespace
