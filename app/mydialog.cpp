#include "app/mydialog.h"

#include <QPainter>

#include "app/commondlg.h"
#include "app/skinbox.h"
#include "app/skin.h"

CMyDialog::CMyDialog(UINT templateId, QWidget* parent) : CPageDialog(parent), templateId_(templateId) {
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(QFont("Arial", 8));
}

CMyDialog::~CMyDialog() = default;

void CMyDialog::DrawExtraBitmaps(QPainter&) {}
void CMyDialog::UpdateButtons() {}
void CMyDialog::InitTransparentControls() {}
void CMyDialog::DoDataExchange(bool) {}

bool CMyDialog::OnInitDialog() {
  InitTransparentControls();
  CreateControls();
  controls_.ApplyCtlColors();
  UpdateData(false);
  return true;
}

void CMyDialog::paintEvent(QPaintEvent*) {
  if (window()->isMinimized()) return;
  if (background_.size() != size()) background_ = QPixmap(size());
  {
    QPainter p(&background_);
    StretchBitmap(p, SkinBitmap(152), rect());
    CopyBitmap(p, SkinBitmap(153), QRect(14, 16, 200, 265));
    CopyBitmap(p, SkinBitmap(155), QRect(170, 300, 450, 5));
    DrawExtraBitmaps(p);
  }
  QPainter(this).drawPixmap(0, 0, background_);
  UpdateButtons();
  // The controls are refreshed once the event in hand is done: a control
  // repaints itself at once when it is clicked, before the page has heard
  // of the click and brought its members up to date.
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QMetaObject::invokeMethod(this, [this] {
    refreshQueued_ = false;
    UpdateData(false);
  }, Qt::QueuedConnection);
}

void CMyDialog::OnNext() {
  auto* host = dynamic_cast<CCommonDlg*>(parentWidget());
  if (next_ && host) host->ShowPage(next_);
}

void CMyDialog::OnExitWizard() {
  CExitDlg box;
  box.exec();
}
