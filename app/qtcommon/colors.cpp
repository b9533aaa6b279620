#include "app/qtcommon/colors.h"

#include <QApplication>
#include <QPalette>

COLORREF GetSysColor(SysColor which) {
  const QPalette pal = QApplication::palette();
  switch (which) {
    case COLOR_WINDOW: return FromQColor(pal.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT: return FromQColor(pal.color(QPalette::Active, QPalette::Text));
    case COLOR_HIGHLIGHT: return FromQColor(pal.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return FromQColor(pal.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_GRAYTEXT: return FromQColor(pal.color(QPalette::Disabled, QPalette::WindowText));
    case COLOR_BTNSHADOW: return FromQColor(pal.color(QPalette::Active, QPalette::Dark));
  }
  return 0;
}
