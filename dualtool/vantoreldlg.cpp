/*
 * Builds the main window: a fixed-size dialog whose one tab holds the download page, with an icon
 * drawn at run time. Return, Enter and Escape are swallowed, so no key closes it. A close asks
 * first; if the page is busy, it saves the settings and calls exitNow_, and otherwise it accepts
 * and leaves the page to the destructor.
 */
#include "dualtool/vantoreldlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QTabWidget>
#include <cstdlib>

#include "app/qtcommon/dlu.h"
#include "dualtool/arm11dlg.h"

namespace vantorel {

QIcon VantorelIcon() {
  // Two chips side by side: the phone's two processors.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(0, 100, 0));
  p.drawRect(2, 8, 12, 16);
  p.setBrush(QColor(0, 0, 255));
  p.drawRect(18, 8, 12, 16);
  return QIcon(pixmap);
}

CVantorelDlg::CVantorelDlg(QWidget* parent)
    : QDialog(parent), icon_(VantorelIcon()), exitNow_([] { std::_Exit(0); }) {
  setWindowTitle("Vantorel");
  setFont(QFont("Arial", 8));
  setFixedSize(DluX(386), DluY(349));
  OnInitDialog();
}

CVantorelDlg::~CVantorelDlg() {
  delete page_;
  page_ = nullptr;
}

void CVantorelDlg::OnInitDialog() {
  tabs_ = new QTabWidget(this);
  tabs_->setGeometry(DluRect(4, 4, 378, 341));
  page_ = new CArm11Dlg(this);
  page_->Create(CArm11Dlg::IDD, tabs_);
  tabs_->addTab(page_, "Download");
  setWindowIcon(icon_);
}

void CVantorelDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void CVantorelDlg::closeEvent(QCloseEvent* e) {
  QMessageBox box(QMessageBox::Information, windowTitle(), "Are you sure to exit?",
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  if (box.exec() != QMessageBox::Ok) {
    e->ignore();
    return;
  }
  if (page_ && page_->IsBusy()) {
    // The operation thread may still use the page, its operation object and
    // the modem-side library's object: none of them is destroyed.
    page_->SaveSettings();
    exitNow_();
    // Ignoring the event matters only when a test has replaced exitNow_ with one that returns.
    e->ignore();
    return;
  }
  e->accept();
  done(QDialog::Accepted);
}

}  // namespace vantorel
