// A push button with an icon that can draw itself over a copy of its
// parent's painted background ("transparent"), with a lighter background
// while the mouse is over it.
#pragma once

#include <QPixmap>
#include <QPushButton>

class CButtonST : public QPushButton {
 public:
  enum ColorIndex { BTNST_COLOR_BK_IN };

  explicit CButtonST(QWidget* parent = nullptr);

  void SetIcon(const QIcon& icon);
  void DrawTransparent(bool transparent);
  bool IsDrawnTransparent() const { return transparent_; }
  // Takes up the parent's freshly painted background: the part of it under
  // the button (background: the parent's whole client area).
  void SetBk(const QPixmap& background);
  const QPixmap& Bk() const { return bk_; }
  // Lightens the colour of a state by shade on every channel.
  void OffsetColor(ColorIndex index, int shade);
  int HoverShade() const { return hoverShade_; }
  // Where the caption is drawn: right of the icon, inside the edges.
  QRect TextRect() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QRect IconRect() const;

  bool transparent_ = false;
  int hoverShade_ = 0;
  QPixmap bk_;
};
