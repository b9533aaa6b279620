// The update wizard's skin, drawn in code: the bitmaps of its pages and
// boxes by their resource numbers, and the two ways the windows put a bitmap
// on their background.
#pragma once

#include <QPixmap>

class QPainter;
class QRect;

// Bitmaps: 152 background strip (12 x 358), 153 side picture (126 x 267),
// 155 divider line (319 x 6), 160 license picture (47 x 45), 166 box
// background strip (16 x 128), 167 box band (289 x 12). Null for any other.
QPixmap SkinBitmap(int id);

// The whole bitmap stretched over the target rectangle.
void StretchBitmap(QPainter& p, const QPixmap& bitmap, const QRect& target);
// The bitmap unscaled from its top-left corner into the target rectangle;
// what lies outside the bitmap or the rectangle is not drawn.
void CopyBitmap(QPainter& p, const QPixmap& bitmap, const QRect& target);
