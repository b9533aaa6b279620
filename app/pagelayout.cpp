#include "app/pagelayout.h"

PageSelection SelectPages(int pages, int softwareType) {
  PageSelection s{kSinglePage, {true, true, true, true, true, false}};  // ISO-Download is never offered
  auto& v = s.tabVisible;
  if (pages == 1 || pages == 2) {
    s.first = pages == 1 ? kSinglePage : kMultiPage;
    v[kSinglePage] = pages == 1;
    v[kMultiPage] = pages == 2;
    v[kExtendPage] = v[kSavePage] = false;
    if (softwareType != 0) v[kNvPage] = v[kSinglePage] = v[kMultiPage] = false;
  }
  return s;
}

int PagesLeft(int pages, int softwareType) {
  const bool singlePage = (pages == 1 || pages == 2) && (softwareType == 1 || softwareType == 2);
  return singlePage ? 0 : kTabColumnWidth;
}
