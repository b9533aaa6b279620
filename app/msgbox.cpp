#include "app/msgbox.h"

#include <QApplication>
#include <QPointer>
#include <atomic>

#include "app/uitext.h"
#include "platform/notify.h"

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

unsigned TakeBeepCount() { return g_beeps.exchange(0); }

void InstallNoticeSink() {
  plat::SetNoticeSink([](const plat::UserNotice& n) {
    QMetaObject::invokeMethod(qApp, [n] {
      if (n.kind == plat::UserNotice::Kind::Beep) {
        QApplication::beep();
        return;
      }
      AppMessageBox(QApplication::activeWindow(), QString::fromStdString(n.text),
                    QString::fromStdString(n.caption), QMessageBox::Information);
    }, Qt::QueuedConnection);
  });
}

void RemoveNoticeSink() { plat::SetNoticeSink(nullptr); }
