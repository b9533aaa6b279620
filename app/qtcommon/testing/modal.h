// Answers the modal dialogs that the code under test opens: message boxes
// are recorded and answered with the given button; a file dialog is
// recorded and given chooseFile when the test set one; other dialogs are
// rejected. Each dialog is first handed to onShown when the test set it.
#pragma once

#include <QMessageBox>

#include "app/qtcommon/testing/qtprint.h"
#include <QTimer>
#include <functional>
#include <vector>

struct ShownFileDialog {
  QString title;
  QStringList filters;
  QString defaultSuffix;
  bool folders;  // asks for a folder
};

struct ShownBox {
  QString text;
  QString caption;
  QMessageBox::Icon icon;
};

class ModalAnswerer {
 public:
  explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok);
  std::vector<ShownBox> boxes;
  std::vector<ShownFileDialog> fileDialogs;
  QString chooseFile;  // what a file dialog is given; empty: it is cancelled
  std::function<void(QDialog*)> onShown;
  int otherDialogs = 0;
  QStringList Texts() const;

 private:
  QTimer timer_;
  QMessageBox::StandardButton answer_;
};
