// Which page the view shows first, which tab buttons it shows, and where the
// pages start, from PAGES (section INTERFACE) and SOFTWARETYPE (section
// FUNCTION) of config.ini.
#pragma once

#include <array>

enum PageIndex { kSinglePage, kNvPage, kMultiPage, kExtendPage, kSavePage, kIsoPage, kPageCount };

struct PageSelection {
  PageIndex first;
  std::array<bool, kPageCount> tabVisible;
};

PageSelection SelectPages(int pages, int softwareType);

// Left edge of the pages in the view: 0 when a single page covers the empty
// tab column, else the width of the tab column.
int PagesLeft(int pages, int softwareType);

constexpr int kTabColumnWidth = 105;
constexpr int kPageMinWidth = 617;
