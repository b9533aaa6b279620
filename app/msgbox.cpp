/*
 * Shows modal message boxes captioned with the program's name by default, counts beeps for tests,
 * and turns windowless notices into information boxes.
 */
#include "app/msgbox.h"

#include <QApplication>
#include <atomic>

#include "app/uitext.h"

namespace {
std::atomic<unsigned> g_beeps{0};
}

QMessageBox::StandardButton AppMessageBox(QWidget* parent, const QString& text, const QString& caption,
                                          QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, caption.isEmpty() ? AppName() : caption, text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Beep(unsigned, unsigned) {
  ++g_beeps;
  QApplication::beep();
}

// Reading and clearing in one atomic exchange loses no beep counted by another thread in between.
unsigned TakeBeepCount() { return g_beeps.exchange(0); }

void InstallNoticeSink() {
  InstallNoticeSinkWith([](const QString& text, const QString& caption) {
    AppMessageBox(QApplication::activeWindow(), text, caption, QMessageBox::Information);
  });
}
