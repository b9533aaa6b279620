/*
 * Table test of how the PAGES and SOFTWARETYPE values choose the first page, the six tab flags and
 * the left edge. PAGES 0 or 7 shows the first five tabs, whatever the type. With PAGES 1, types 1
 * and 2 hide every tab and give a left edge of 0, while type 5 hides every tab but keeps 105.
 * PAGES 2 starts on the multi page.
 */
#include "app/pagelayout.h"

#include <gtest/gtest.h>

namespace {

TEST(PageLayout, PagesAndSoftwareTypeGiveFirstPageTabsAndLeftEdge) {
  using V = std::array<bool, kPageCount>;  // Single, NV, Multi, Extend, Save, ISO
  struct Case {
    int pages, softwareType;
    PageIndex first;
    V tabs;
    int left;
  } cases[] = {
      {0, 0, kSinglePage, {1, 1, 1, 1, 1, 0}, 105},
      {0, 2, kSinglePage, {1, 1, 1, 1, 1, 0}, 105},
      {7, 1, kSinglePage, {1, 1, 1, 1, 1, 0}, 105},
      {1, 0, kSinglePage, {1, 1, 0, 0, 0, 0}, 105},
      {1, 1, kSinglePage, {0, 0, 0, 0, 0, 0}, 0},
      {1, 2, kSinglePage, {0, 0, 0, 0, 0, 0}, 0},
      {1, 5, kSinglePage, {0, 0, 0, 0, 0, 0}, 105},
      {2, 0, kMultiPage, {0, 1, 1, 0, 0, 0}, 105},
      {2, 1, kMultiPage, {0, 0, 0, 0, 0, 0}, 0},
      {2, 3, kMultiPage, {0, 0, 0, 0, 0, 0}, 105},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "PAGES " << c.pages << " SOFTWARETYPE " << c.softwareType);
    const PageSelection s = SelectPages(c.pages, c.softwareType);
    EXPECT_EQ(s.first, c.first);
    EXPECT_EQ(s.tabVisible, c.tabs);
    EXPECT_EQ(PagesLeft(c.pages, c.softwareType), c.left);
  }
}

}  // namespace
