/*
 * Paints the program's, tabs' and skin buttons' icons in code, with no image files. Make renders a
 * painting lambda onto a transparent 32-pixel pixmap. Tab and skin icons are picked by resource
 * id, and an unknown id gives a null QIcon. DrawPhone, DrawArrowDown and Disc are the shared
 * shapes, drawn in pixel coordinates within that 32-by-32 square.
 */
#include "app/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPixmap>

namespace {

// Every icon is drawn on a square of this side, and all shape coordinates assume it.
constexpr int kSize = 32;

// A phone body with a screen, at x, scaled by s.
void DrawPhone(QPainter& p, QRectF body, QColor colour) {
  p.setPen(QPen(QColor(30, 40, 60), 1.2));
  p.setBrush(colour);
  p.drawRoundedRect(body, body.width() * 0.18, body.width() * 0.18);
  // The screen is inset 15% at each side, 12% at the top and 38% at the bottom. For a 14-by-26
  // body, that gives about a 9.8-by-13 screen in the upper part.
  QRectF screen = body.adjusted(body.width() * 0.15, body.height() * 0.12, -body.width() * 0.15,
                                -body.height() * 0.38);
  p.setBrush(QColor(210, 235, 250));
  p.drawRect(screen);
}

// Draws a down-pointing arrow whose point is at tip. The head is size tall and 2·size wide, and
// the shaft is 0.8·size wide and rises another size. With size 5 at (16,19), the head spans x
// 11–21 and y 14–19, and the shaft spans x 14–18 and y 9–14.
void DrawArrowDown(QPainter& p, QPointF tip, qreal size, QColor colour) {
  QPainterPath a;
  a.moveTo(tip);
  a.lineTo(tip.x() - size, tip.y() - size);
  a.lineTo(tip.x() - size / 2.5, tip.y() - size);
  a.lineTo(tip.x() - size / 2.5, tip.y() - 2 * size);
  a.lineTo(tip.x() + size / 2.5, tip.y() - 2 * size);
  a.lineTo(tip.x() + size / 2.5, tip.y() - size);
  a.lineTo(tip.x() + size, tip.y() - size);
  a.closeSubpath();
  // The outline is a darker shade of the fill, so one colour argument gives both.
  p.setPen(QPen(colour.darker(160), 1));
  p.setBrush(colour);
  p.drawPath(a);
}

template <class Paint>
QIcon Make(Paint paint) {
  QPixmap pm(kSize, kSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  // Painting must end before the pixmap is copied into the icon.
  p.end();
  return QIcon(pm);
}

void Disc(QPainter& p, QColor light, QColor dark) {
  // The gradient centre sits up-left of the disc's centre, so the light colour falls toward the
  // top-left.
  QRadialGradient g(QPointF(12, 11), 18);
  g.setColorAt(0, light);
  g.setColorAt(1, dark);
  p.setPen(QPen(dark.darker(130), 1));
  p.setBrush(g);
  p.drawEllipse(QPointF(16, 16), 14, 14);
}

}  // namespace

QIcon TabIcon(int resourceId) {
  switch (resourceId) {
    case 133:  // Single-Download: one phone, an arrow into it
      return Make([](QPainter& p) {
        DrawPhone(p, QRectF(9, 3, 14, 26), QColor(240, 240, 245));
        DrawArrowDown(p, QPointF(16, 19), 5, QColor(40, 170, 60));
      });
    case 131:  // NV: a memory chip
      return Make([](QPainter& p) {
        p.setPen(QPen(QColor(200, 200, 200), 2));
        for (int i = 0; i < 4; ++i) {
          p.drawLine(QPointF(10 + i * 4, 3), QPointF(10 + i * 4, 29));
          p.drawLine(QPointF(3, 10 + i * 4), QPointF(29, 10 + i * 4));
        }
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.setBrush(QColor(50, 55, 65));
        p.drawRect(QRectF(7, 7, 18, 18));
        p.setPen(QColor(250, 210, 60));
        QFont f("Arial", 6, QFont::Bold);
        p.setFont(f);
        p.drawText(QRectF(7, 7, 18, 18), Qt::AlignCenter, "NV");
      });
    case 144:  // Multi-Download: three phones
      return Make([](QPainter& p) {
        // Phones start at x 2, 12 and 22, and the middle one is 3 pixels lower; the arrow's point
        // sits at the icon's bottom edge.
        for (int i = 0; i < 3; ++i) DrawPhone(p, QRectF(2 + i * 10, 6 + (i % 2) * 3, 9, 18), QColor(240, 240, 245));
        DrawArrowDown(p, QPointF(16, 31), 4, QColor(40, 170, 60));
      });
    case 148:  // Extend-Download: a phone and a plus
      return Make([](QPainter& p) {
        DrawPhone(p, QRectF(4, 3, 14, 26), QColor(240, 240, 245));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 140, 30));
        // Two overlapping bars, a horizontal 12-by-4 and a vertical 4-by-12, make a plus centred
        // at (25,16).
        p.drawRect(QRectF(19, 14, 12, 4));
        p.drawRect(QRectF(23, 10, 4, 12));
      });
    case 160:  // Save-Download: a saved image going into a phone
      return Make([](QPainter& p) {
        DrawPhone(p, QRectF(15, 5, 14, 24), QColor(240, 240, 245));
        p.setPen(QPen(QColor(20, 40, 90), 1));
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(QRectF(2, 12, 13, 13));
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(QRectF(5, 12, 7, 5));
      });
    case 149:  // ISO-Download: a disc
      return Make([](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 110), 1));
        QRadialGradient g(QPointF(16, 16), 14);
        g.setColorAt(0, QColor(250, 250, 255));
        g.setColorAt(1, QColor(160, 190, 230));
        p.setBrush(g);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setBrush(QColor(55, 147, 181));
        p.drawEllipse(QPointF(16, 16), 3, 3);
      });
  }
  // Ids without a case fall through to a null icon.
  return {};
}

QIcon ProgramIcon() {
  return Make([](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(55, 147, 181));
    // A rounded square fills the whole 32-pixel square behind the phone and the bolt.
    p.drawRoundedRect(QRectF(0, 0, 32, 32), 6, 6);
    DrawPhone(p, QRectF(9, 3, 14, 26), QColor(250, 250, 250));
    QPainterPath bolt;
    bolt.moveTo(18, 6);
    bolt.lineTo(12, 16);
    bolt.lineTo(16, 16);
    bolt.lineTo(13, 24);
    bolt.lineTo(20, 13);
    bolt.lineTo(16, 13);
    bolt.closeSubpath();
    p.setPen(QPen(QColor(150, 90, 0), 0.8));
    p.setBrush(QColor(255, 200, 40));
    p.drawPath(bolt);
  });
}

QIcon SkinIcon(int resourceId) {
  switch (resourceId) {
    case 157:  // a white cross on red
      return Make([](QPainter& p) {
        Disc(p, QColor(255, 130, 120), QColor(190, 30, 30));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
      });
    case 158:  // a white arrow on green
      return Make([](QPainter& p) {
        Disc(p, QColor(150, 230, 140), QColor(30, 140, 50));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{24, 16}, {16, 8}, {16, 13}, {8, 13}, {8, 19}, {16, 19}, {16, 24}}));
      });
    case 159:  // a white tick on blue
      return Make([](QPainter& p) {
        Disc(p, QColor(140, 200, 250), QColor(28, 84, 150));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{9, 16}, {14, 21}, {23, 11}}));
      });
  }
  // Ids without a case fall through to a null icon.
  return {};
}
