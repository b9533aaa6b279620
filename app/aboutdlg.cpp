/*
 * Builds a fixed-size about box laid out in dialog units. It holds the program icon, a version
 * label filled from ResText(130) and an OK button that accepts the dialog.
 */
#include "app/aboutdlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/qtcommon/dlu.h"
#include "app/icons.h"
#include "app/uitext.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About Parvo");
  setFont(QFont("Arial", 8));
  setFixedSize(DluX(235), DluY(55));
  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  icon->setGeometry(DluRect(11, 17, 21, 20));
  version_ = new QLabel(this);
  version_->setGeometry(DluRect(40, 14, 119, 8));
  version_->setText(ResText(130));
  auto* ok = new QPushButton("OK", this);
  ok->setGeometry(DluRect(178, 7, 50, 14));
  // Default, so Enter presses OK.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
