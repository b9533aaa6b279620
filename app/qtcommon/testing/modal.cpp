/*
 * Polls for the active modal widget every 2 ms and handles one dialog per tick, recording it and
 * closing it. Successive or nested dialogs are therefore answered in turn for as long as the
 * answerer lives.
 */
#include "app/qtcommon/testing/modal.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>

ModalAnswerer::ModalAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
  timer_.setInterval(2);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* w = QApplication::activeModalWidget();
    // onShown runs for every dialog, including message boxes and file dialogs, before the dialog
    // is answered.
    if (auto* dlg = dynamic_cast<QDialog*>(w); dlg && onShown) onShown(dlg);
    if (auto* box = dynamic_cast<QMessageBox*>(w)) {
      boxes.push_back({box->text(), box->windowTitle(), box->icon()});
      // A box that lacks the chosen button is rejected instead.
      if (QAbstractButton* b = box->button(answer_)) b->click();
      else box->reject();
    } else if (auto* files = dynamic_cast<QFileDialog*>(w)) {
      fileDialogs.push_back({files->windowTitle(), files->nameFilters(), files->defaultSuffix(),
                             files->fileMode() == QFileDialog::Directory});
      if (chooseFile.isEmpty()) {
        files->reject();
      } else {
        files->selectFile(chooseFile);
        static_cast<QDialog*>(files)->accept();  // the dialog's own check of the choice runs
      }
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
