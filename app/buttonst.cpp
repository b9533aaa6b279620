/*
 * Paints a push button entirely by itself, in layers: a background, an additive hover tint, a
 * raised or sunken edge, then the icon and the centred caption. The background is either the saved
 * slice of the parent's picture or the plain button colour. SetBk keeps that slice in step with
 * the parent, DrawTransparent picks which of the two is drawn, and both ask for a repaint.
 */
#include "app/buttonst.h"

#include <QPainter>
#include <QStyleOptionButton>

CButtonST::CButtonST(QWidget* parent) : QPushButton(parent) {
  // Lets entering and leaving the button repaint it, which the hover tint and edge depend on.
  setAttribute(Qt::WA_Hover);
  setIconSize(QSize(16, 16));
}

void CButtonST::SetIcon(const QIcon& icon) { setIcon(icon); }

void CButtonST::DrawTransparent(bool transparent) {
  transparent_ = transparent;
  // Drawn over its own copy of the background, the button covers its area.
  setAttribute(Qt::WA_OpaquePaintEvent, transparent);
  update();
}

void CButtonST::SetBk(const QPixmap& background) {
  QPixmap part = background.copy(geometry());
  // An unchanged slice returns early, so a parent repaint that hands over the same picture causes
  // no button repaint.
  if (part.size() == bk_.size() && part.toImage() == bk_.toImage()) return;
  bk_ = part;
  if (transparent_) update();
}

void CButtonST::OffsetColor(ColorIndex index, int shade) {
  if (index == BTNST_COLOR_BK_IN) hoverShade_ = shade;
}

void CButtonST::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const bool hot = isEnabled() && (underMouse() || isDown());
  if (transparent_ && !bk_.isNull()) p.drawPixmap(0, 0, bk_);
  else p.fillRect(r, palette().button());
  if (hot && hoverShade_ > 0) {
    // Plus adds the shade to every channel, clipped at 255: with shade 30, a (200,200,200) fill
    // turns (230,230,230).
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.fillRect(r, QColor(hoverShade_, hoverShade_, hoverShade_));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  // A flat button shows its edge only under the mouse.
  if (hot || hasFocus()) {
    // Pressed swaps the light and dark edges, so the button looks sunken instead of raised.
    const QColor light = isDown() ? palette().color(QPalette::Dark) : palette().color(QPalette::Light);
    const QColor dark = isDown() ? palette().color(QPalette::Light) : palette().color(QPalette::Dark);
    p.setPen(light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
  const QPoint shift = isDown() ? QPoint(1, 1) : QPoint(0, 0);
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  if (!icon().isNull()) icon().paint(&p, IconRect().translated(shift), Qt::AlignCenter, mode);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.setFont(font());
  p.drawText(TextRect().translated(shift), Qt::AlignCenter, text());
}

QRect CButtonST::IconRect() const {
  const QSize is = iconSize();
  // The icon sits 6 pixels from the left and is centred vertically: a 16-pixel icon in a
  // 30-pixel-high button gets y = 7.
  return QRect(QPoint(6, (height() - is.height()) / 2), is);
}

QRect CButtonST::TextRect() const {
  // QRect::right() is left + width - 1, so a 16-pixel icon at x 6 ends at 21 and the caption
  // starts at 24; without an icon it starts at 4.
  const int left = icon().isNull() ? 4 : IconRect().right() + 3;
  return QRect(left, 0, width() - left - 4, height());
}
