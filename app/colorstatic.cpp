/*
 * Keeps a label's own text colour in its palette's WindowText role. Each colour or text change
 * repaints both the label and the parent's area behind it, so the see-through background is
 * redrawn too.
 */
#include "app/colorstatic.h"

CColorStatic::CColorStatic(QWidget* parent) : QLabel(parent) {
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  SetTextColor(colour_);
}

void CColorStatic::SetTextColor(COLORREF colour) {
  colour_ = colour;
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, ToQColor(colour));
  setPalette(pal);
  RedrawInParent();
}

void CColorStatic::SetText(const QString& text) {
  setText(text);
  RedrawInParent();
}

void CColorStatic::RedrawInParent() {
  if (QWidget* p = parentWidget()) p->update(geometry().adjusted(2, 2, -2, -2));
  update();
}
