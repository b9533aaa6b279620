// Dialog units of the program's forms ("MS Sans Serif" 8 points): one
// horizontal unit is 1.5 pixels, one vertical unit 1.625 pixels.
#pragma once

#include <QRect>
#include <cmath>

inline int DluX(int x) { return static_cast<int>(std::lround(x * 1.5)); }
inline int DluY(int y) { return static_cast<int>(std::lround(y * 1.625)); }
inline QRect DluRect(int x, int y, int w, int h) {
  return QRect(QPoint(DluX(x), DluY(y)), QPoint(DluX(x + w) - 1, DluY(y + h) - 1));
}
