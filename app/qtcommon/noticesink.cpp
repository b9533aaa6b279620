/*
 * Routes platform notices to the user-interface thread: each notice is copied into a queued call
 * on the application object, which beeps or calls showBox.
 */
#include "app/qtcommon/noticesink.h"

#include <QApplication>

#include "platform/notify.h"

void InstallNoticeSinkWith(NoticeBoxFn showBox) {
  plat::SetNoticeSink([showBox](const plat::UserNotice& n) {
    QMetaObject::invokeMethod(qApp, [showBox, n] {
      if (n.kind == plat::UserNotice::Kind::Beep) {
        QApplication::beep();
        return;
      }
      showBox(QString::fromStdString(n.text), QString::fromStdString(n.caption));
    }, Qt::QueuedConnection);
  });
}

void RemoveNoticeSink() { plat::SetNoticeSink(nullptr); }
