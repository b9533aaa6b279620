/*
 * Tests CPageManager using TestPage, which counts OnInitDialog calls and ignores messages. The
 * fixture registers a and b with template ids and a null entry in between, while stranger is never
 * registered. The tests check that creation happens on demand and only once, and that showing a
 * page hides the others.
 */
#include "app/pagemanager.h"

#include <gtest/gtest.h>

#include "app/qtcommon/pagedialog.h"

namespace {

class TestPage : public CPageDialog {
 public:
  using CPageDialog::CPageDialog;
  int inits = 0;

 protected:
  bool OnInitDialog() override {
    ++inits;
    return true;
  }
  void WindowProc(const plat::Message&) override {}
};

struct PageManagerTest : ::testing::Test {
  QWidget view;
  TestPage a{&view}, b{&view}, stranger{&view};
  CPageManager mgr;
  void SetUp() override {
    mgr.SetRect(QRect(105, -2, 617, 454));
    mgr.AddPage(&a, 102, &view);
    // The null entry is here so FindPage(nullptr) can show that a null page is never stored.
    mgr.AddPage(nullptr, 103, &view);
    mgr.AddPage(&b, 216, &view);
  }
};

TEST_F(PageManagerTest, ShowPageCreatesOnDemandAndShowsOnlyThatPage) {
  EXPECT_EQ(mgr.FindPage(nullptr), nullptr) << "a null page is never added";
  EXPECT_EQ(mgr.ShowPage(&b), 2);
  EXPECT_TRUE(b.HasWindow());
  EXPECT_FALSE(a.HasWindow()) << "only the shown page was created";
  EXPECT_TRUE(b.isVisibleTo(&view));
  EXPECT_EQ(b.geometry(), QRect(105, -2, 617, 454));
  // The second CreatePage must not create the page again; that is why inits stays at 1.
  mgr.CreatePage(&a);
  mgr.CreatePage(&a);
  EXPECT_EQ(a.inits, 1);
  EXPECT_FALSE(a.isVisibleTo(&view)) << "created hidden";
  mgr.ShowPage(&a);
  EXPECT_TRUE(a.isVisibleTo(&view));
  EXPECT_FALSE(b.isVisibleTo(&view));
}

TEST_F(PageManagerTest, ShowingAPageWithoutEntryHidesEveryPage) {
  mgr.ShowPage(&a);
  mgr.CreatePage(&b);
  // stranger was never added, so it gets no window, and the pages shown before it are still
  // hidden.
  mgr.ShowPage(&stranger);
  EXPECT_FALSE(stranger.HasWindow());
  EXPECT_FALSE(a.isVisibleTo(&view));
  EXPECT_FALSE(b.isVisibleTo(&view));
}

}  // namespace
