/*
 * Paints the program's skin bitmaps in code and hands them out by numeric id, drawing each one
 * once and caching it. Each painter runs through Draw on a white pixmap of fixed size.
 * StretchBitmap scales a whole bitmap into a rectangle, while CopyBitmap places it unscaled and
 * clipped.
 */
#include "app/skin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <map>

namespace {

const QColor kDeepBlue(28, 84, 150);
const QColor kSkyBlue(116, 176, 226);
const QColor kPale(236, 244, 252);

template <class Paint>
QPixmap Draw(int w, int h, Paint paint) {
  // The white fill shows wherever a painter leaves pixels untouched, such as the corners of the
  // rounded panel.
  QPixmap pm(w, h);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p, w, h);
  p.end();
  return pm;
}

// Top to bottom: pale to light blue, as the page background.
QPixmap Background() {
  return Draw(12, 358, [](QPainter& p, int w, int h) {
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, kPale);
    g.setColorAt(0.75, QColor(214, 230, 246));
    g.setColorAt(1, QColor(188, 212, 238));
    p.fillRect(0, 0, w, h, g);
  });
}

// A phone with a rising arrow on a blue panel.
QPixmap SidePicture() {
  return Draw(126, 267, [](QPainter& p, int w, int h) {
    QLinearGradient panel(0, 0, w, h);
    panel.setColorAt(0, kSkyBlue);
    panel.setColorAt(1, kDeepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(panel);
    p.drawRoundedRect(QRectF(0, 0, w, h), 10, 10);
    p.setBrush(QColor(255, 255, 255, 40));
    // Four translucent circles with radii 18, 40, 62 and 84 share a centre at (100.8, 40.05), 80%
    // across and 15% down.
    for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(w * 0.8, h * 0.15), 18.0 + i * 22, 18.0 + i * 22);
    const QRectF body(33, 70, 60, 120);
    p.setPen(QPen(QColor(20, 30, 50), 2));
    p.setBrush(QColor(245, 247, 250));
    p.drawRoundedRect(body, 10, 10);
    p.setBrush(QColor(170, 215, 245));
    // The screen spans (41, 84) to (85, 146), leaving the body's lower 44 pixels for the keys.
    p.drawRect(body.adjusted(8, 14, -8, -44));
    p.setBrush(QColor(200, 205, 215));
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) p.drawEllipse(QRectF(body.left() + 11 + c * 14, body.bottom() - 34 + r * 14, 9, 9));
    p.setPen(QPen(QColor(20, 110, 40), 1));
    p.setBrush(QColor(60, 180, 80));
    // The arrow's tip is at (63, 92), its head reaches y 110, and its shaft runs from x 57 to 69.
    p.drawPolygon(QPolygonF({{63, 92}, {78, 110}, {69, 110}, {69, 128}, {57, 128}, {57, 110}, {48, 110}}));
  });
}

// A line that fades out at both ends.
QPixmap Divider() {
  return Draw(319, 6, [](QPainter& p, int w, int h) {
    p.fillRect(0, 0, w, h, kPale);
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, kPale);
    g.setColorAt(0.2, kDeepBlue);
    g.setColorAt(0.8, kDeepBlue);
    g.setColorAt(1, kPale);
    // A 2-pixel line on rows 2 and 3; across 319 pixels, full blue holds from about x 64 to 255.
    p.fillRect(0, 2, w, 2, g);
  });
}

// A sheet with a seal.
QPixmap LicensePicture() {
  return Draw(47, 45, [](QPainter& p, int, int) {
    // Fixed sizes matching the 47 by 45 pixmap are used, so the passed width and height are
    // ignored.
    p.fillRect(0, 0, 47, 45, kPale);
    p.setPen(QPen(QColor(90, 100, 120), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 2, 30, 40));
    p.setPen(QPen(QColor(150, 160, 175), 1.5));
    for (int i = 0; i < 5; ++i) p.drawLine(QPointF(11, 9 + i * 6), QPointF(31, 9 + i * 6));
    QRadialGradient seal(QPointF(34, 33), 10);
    seal.setColorAt(0, QColor(250, 120, 100));
    seal.setColorAt(1, QColor(190, 30, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(seal);
    p.drawEllipse(QPointF(35, 33), 9, 9);
  });
}

QPixmap BoxBackground() {
  return Draw(16, 128, [](QPainter& p, int w, int h) {
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(246, 250, 254));
    g.setColorAt(1, QColor(204, 222, 242));
    p.fillRect(0, 0, w, h, g);
  });
}

QPixmap BoxBand() {
  return Draw(289, 12, [](QPainter& p, int w, int h) {
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, kSkyBlue);
    g.setColorAt(1, kDeepBlue);
    p.fillRect(0, 0, w, h, g);
    // A translucent white strip along the top two rows lightens the band's upper edge.
    p.fillRect(0, 0, w, 2, QColor(255, 255, 255, 90));
  });
}

}  // namespace

QPixmap SkinBitmap(int id) {
  static std::map<int, QPixmap> cache;
  auto it = cache.find(id);
  // A cached id returns its first drawing. Unknown ids fall to the default case and return a null
  // pixmap without being cached.
  if (it != cache.end()) return it->second;
  QPixmap pm;
  switch (id) {
    case 152: pm = Background(); break;
    case 153: pm = SidePicture(); break;
    case 155: pm = Divider(); break;
    case 160: pm = LicensePicture(); break;
    case 166: pm = BoxBackground(); break;
    case 167: pm = BoxBand(); break;
    default: return {};
  }
  cache.emplace(id, pm);
  return pm;
}

void StretchBitmap(QPainter& p, const QPixmap& bitmap, const QRect& target) {
  // The whole bitmap is scaled to fill target, whatever its aspect ratio.
  p.drawPixmap(target, bitmap, bitmap.rect());
}

void CopyBitmap(QPainter& p, const QPixmap& bitmap, const QRect& target) {
  // For a 100 by 10 target and the 319 by 6 divider, part is 100 by 6 at the target's corner, cut
  // from the bitmap's top-left.
  const QRect part = target.intersected(QRect(target.topLeft(), bitmap.size()));
  if (part.isEmpty()) return;
  p.drawPixmap(part.topLeft(), bitmap, QRect(QPoint(0, 0), part.size()));
}
