/*
 * Builds the two skinned boxes: CSkinBox makes a fixed-size Arial 8 dialog that paints its
 * background into a cached pixmap and hands that pixmap to every button listed in buttons_. The
 * exit and failure boxes fill controls_ with their statics and buttons, then set buttons_ and
 * apply the control colours. OK in either box goes to OnConfirmExit, which ends the process at
 * once.
 */
#include "app/skinbox.h"

#include <QLabel>
#include <QPainter>

#include "app/buttonst.h"
#include "app/colorstatic.h"
#include "app/qtcommon/dlu.h"
#include "app/processend.h"
#include "app/icons.h"
#include "app/skin.h"
#include "app/uitext.h"

CSkinBox::CSkinBox(int captionId) : QDialog(nullptr) {
  setFont(QFont("Arial", 8));
  setWindowTitle(ResText(captionId));
  // The size is given in dialog units (168 x 97) and converted to pixels by DluX and DluY.
  setFixedSize(DluX(168), DluY(97));
  // paintEvent covers every pixel, so Qt need not clear the widget before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSkinBox::paintEvent(QPaintEvent*) {
  // The pixmap is reallocated only when the size differs; with a fixed size that happens on the
  // first paint.
  if (background_.size() != size()) background_ = QPixmap(size());
  {
    QPainter p(&background_);
    StretchBitmap(p, SkinBitmap(166), rect());
    // The 289 x 12 band is copied unscaled from x = -30, so its first 30 columns fall left of the
    // box and only 12 of the 50 rows get pixels.
    CopyBitmap(p, SkinBitmap(167), QRect(-30, 100, 300, 50));
  }
  QPainter(this).drawPixmap(0, 0, background_);
  // Ids whose control is missing or is not a CButtonST give a null cast and are skipped.
  for (int id : buttons_)
    if (auto* b = dynamic_cast<CButtonST*>(controls_.Get(id))) b->SetBk(background_);
}

void CSkinBox::OnConfirmExit() {
  EndProcessNow(-1);
  accept();  // reached only where the end is caught
}

CExitDlg::CExitDlg() : CSkinBox(518) {
  // The ids are marked transparent before the statics exist, so ApplyCtlColors below can treat
  // them as see-through.
  for (int id : {1108, 1109}) controls_.AddTransparent(id);
  controls_.AddStatic(this, 1108, 22, 14, 128, 21)->setText(ResText(508));
  controls_.AddStatic(this, 1109, 22, 49, 118, 8)->setText(ResText(509));
  CButtonST* ok = controls_.AddButton(this, 1082, 16, 73, 61, 19);
  ok->SetIcon(SkinIcon(159));
  ok->setText(ResText(515));
  CButtonST* cancel = controls_.AddButton(this, 1083, 90, 73, 61, 19);
  cancel->SetIcon(SkinIcon(157));
  cancel->setText(ResText(516));
  // paintEvent hands the background only to these ids.
  buttons_ = {1082, 1083};
  controls_.ApplyCtlColors();
  connect(ok, &QPushButton::clicked, this, [this] { OnConfirmExit(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

CFailDlg::CFailDlg(const QString& error) : CSkinBox(511) {
  // A custom hint with only the title hint leaves the title bar without its close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  for (int id : {1107, 1098}) controls_.AddTransparent(id);
  controls_.AddStatic(this, 1107, 26, 47, 118, 8)->setText(ResText(510));
  auto* text = new CColorStatic(this);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setGeometry(DluRect(19, 4, 129, 37));
  controls_.Add(1098, text);
  text->SetTextColor(RGB(255, 0, 0));
  text->SetText(error);
  CButtonST* ok = controls_.AddButton(this, 1082, 51, 71, 61, 19);
  ok->SetIcon(SkinIcon(157));
  ok->OffsetColor(CButtonST::BTNST_COLOR_BK_IN, 30);
  ok->DrawTransparent(true);
  ok->setText(ResText(515));
  buttons_ = {1082};
  controls_.ApplyCtlColors();
  connect(ok, &QPushButton::clicked, this, [this] { OnConfirmExit(); });
}

// Null when the control under 1098 is missing or is not a CColorStatic.
CColorStatic* CFailDlg::ErrorText() const { return dynamic_cast<CColorStatic*>(controls_.Get(1098)); }
