#include "app/qtcommon/testing/modal.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>

ModalAnswerer::ModalAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
  timer_.setInterval(2);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* box = dynamic_cast<QMessageBox*>(w)) {
      boxes.push_back({box->text(), box->windowTitle(), box->icon()});
      if (QAbstractButton* b = box->button(answer_)) b->click();
      else box->reject();
    } else if (auto* dlg = dynamic_cast<QDialog*>(w)) {
      ++otherDialogs;
      dlg->reject();
    }
  });
  timer_.start();
}

QStringList ModalAnswerer::Texts() const {
  QStringList out;
  for (const auto& b : boxes) out << b.text;
  return out;
}
