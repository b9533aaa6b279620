// CColorListBox: the log list. Each line is drawn in its own colour; the
// list scrolls so that the newest lines stay in view, and its horizontal
// extent follows the longest line added since it was last cleared.
#pragma once

#include <QListWidget>

#include "app/qtcommon/colors.h"

namespace vantorel {

class CColorListBox : public QListWidget {
 public:
  explicit CColorListBox(QWidget* parent = nullptr);

  // Adds a line in the colour; keeps the line before it at the top.
  void AddLine(const QString& text, COLORREF color);
  // Replaces the last line (when there is one) by the new line.
  void ReplaceLast(const QString& text, COLORREF color);
  // The last line's text; empty for an empty list.
  QString GetLastLine() const;
  // Removes every line; the longest length goes back to 0 and the
  // horizontal extent to 1 pixel.
  void ResetContent();

  int GetCount() const { return count(); }
  QString GetText(int index) const;
  COLORREF GetItemData(int index) const;
  int GetTopIndex() const;
  void SetTopIndex(int index);
  int GetHorizontalExtent() const { return extent_; }
  void SetHorizontalExtent(int pixels);
  // The height of every line: the style's check-mark height.
  int ItemHeight() const;

 private:
  class Painter;
  int longest_ = 0;
  int extent_ = 0;
};

}  // namespace vantorel
