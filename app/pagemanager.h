// The page container: creates the page windows on demand, places them in one
// rectangle and shows exactly one of them. It does not own the pages.
#pragma once

#include <QRect>
#include <vector>

#include "platform/wintypes.h"

class CPageDialog;
class QWidget;

class CPageManager {
 public:
  struct Entry {
    CPageDialog* page;
    UINT templateId;
    QWidget* parent;
  };

  void SetRect(const QRect& rect) { rect_ = rect; }
  const QRect& Rect() const { return rect_; }
  void AddPage(CPageDialog* page, UINT templateId, QWidget* parent);
  const Entry* FindPage(const CPageDialog* page) const;
  void CreatePage(CPageDialog* page);
  // Creates the page first when needed, then shows it and hides every other
  // page window; returns the number of entries.
  int ShowPage(CPageDialog* page);

 private:
  std::vector<Entry> entries_;
  QRect rect_;
};
