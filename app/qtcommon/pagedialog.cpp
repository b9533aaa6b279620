/*
 * Keeps a page hidden until its window exists and records that existence in hasWindow_, which
 * Create sets and DestroyWindow clears.
 */
#include "app/qtcommon/pagedialog.h"

#include <QKeyEvent>

CPageDialog::CPageDialog(QWidget* parent) : QWidget(parent) {
  hide();
  setAutoFillBackground(true);
}

CPageDialog::~CPageDialog() = default;

bool CPageDialog::Create(UINT templateId, QWidget* parent) {
  if (hasWindow_) return false;
  if (parent && parentWidget() != parent) setParent(parent);
  templateId_ = templateId;
  // Set before OnInitDialog so the initialisation already sees HasWindow true; a failed
  // initialisation clears it again.
  hasWindow_ = true;
  if (!OnInitDialog()) {
    hasWindow_ = false;
    return false;
  }
  return true;
}

void CPageDialog::DestroyWindow() {
  if (!hasWindow_) return;
  OnDestroy();
  hide();
  hasWindow_ = false;
}

static bool IsDialogKey(const QKeyEvent* e) {
  return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape;
}

void CPageDialog::keyPressEvent(QKeyEvent* e) {
  // Accepting these keys keeps them from passing up to a parent dialog.
  if (IsDialogKey(e)) e->accept();
  else QWidget::keyPressEvent(e);
}

void CPageDialog::keyReleaseEvent(QKeyEvent* e) {
  if (IsDialogKey(e)) e->accept();
  else QWidget::keyReleaseEvent(e);
}
