// The main view: a column of tab buttons on the left and one page at a time
// in the rest. Which pages and tab buttons are offered follows PAGES and
// SOFTWARETYPE of config.ini.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "app/pagelayout.h"
#include "app/pagemanager.h"

class CIniFile;
class CPageDialog;
class QToolButton;

class CParvoView : public QWidget {
 public:
  explicit CParvoView(QWidget* parent = nullptr);
  ~CParvoView() override;

  // Set-up once the frame exists: tab buttons, pages, first page.
  void OnInitialUpdate();
  void CreatePages();
  void SelectFirstPage();
  void LayoutPages();
  // Destroys every page (each stops its workers) and deletes it.
  void OnDestroy();

  CPageDialog* Page(PageIndex i) const { return pages_[i]; }
  QToolButton* TabButton(PageIndex i) const { return tabs_[i]; }
  CPageManager& PageManager() { return pageManager_; }
  void ShowAbout();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  std::array<CPageDialog*, kPageCount> pages_{};
  std::array<QToolButton*, kPageCount> tabs_{};
  CPageManager pageManager_;
  QRect pageRect_;
  std::unique_ptr<CIniFile> ini_;
  int pages_value_ = 0;
};

// The page objects this program has; null for a page it does not offer.
CPageDialog* NewPage(PageIndex which, QWidget* parent);
