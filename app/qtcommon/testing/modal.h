// Answers the modal dialogs that the code under test opens: message boxes
// are recorded and answered with the given button, other dialogs rejected.
#pragma once

#include <QMessageBox>

#include "app/qtcommon/testing/qtprint.h"
#include <QTimer>
#include <vector>

struct ShownBox {
  QString text;
  QString caption;
  QMessageBox::Icon icon;
};

class ModalAnswerer {
 public:
  explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok);
  std::vector<ShownBox> boxes;
  int otherDialogs = 0;
  QStringList Texts() const;

 private:
  QTimer timer_;
  QMessageBox::StandardButton answer_;
};
