#include "app/pagecontrols.h"

#include <QCheckBox>
#include <QComboBox>

#include "app/qtcommon/dlu.h"

QCheckBox* TextLeftCheck(QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setLayoutDirection(Qt::RightToLeft);
  return box;
}

void TightenCheck(QCheckBox* box) { box->setStyleSheet("QCheckBox { spacing: 3px; }"); }

void Place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(DluRect(x, y, width, height)); }

void Place(QWidget* w, const QRect& r) { Place(w, r.x(), r.y(), r.width(), r.height()); }

void PlaceCombo(QComboBox* c, int x, int y, int width) {
  c->setGeometry(QRect(DluX(x), DluY(y), DluX(x + width) - DluX(x), c->sizeHint().height()));
}

int Checked(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }
