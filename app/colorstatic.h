// A static text with a text colour of its own on a transparent background:
// the parent's background shows through.
#pragma once

#include <QLabel>

#include "app/qtcommon/colors.h"

class CColorStatic : public QLabel {
 public:
  explicit CColorStatic(QWidget* parent = nullptr);

  void SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return colour_; }
  void SetText(const QString& text);

 private:
  // Repaints the control's area of the parent, less 2 pixels on every side.
  void RedrawInParent();

  COLORREF colour_ = RGB(0, 0, 0);
};
