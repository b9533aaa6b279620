#include "dualtool/vantorelapp.h"

#include <QApplication>
#include <QMessageBox>

#include "app/qtcommon/noticesink.h"
#include "dualtool/vantoreldlg.h"

namespace vantorel {

bool CVantorelApp::InitInstance() {
  // The modem-side library's NV file class shows message boxes of its own.
  InstallNoticeSinkWith([](const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Information, caption.isEmpty() ? QString("Vantorel") : caption, text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
  });
  {
    CVantorelDlg dialog;
    dialog.exec();
  }
  RemoveNoticeSink();
  return false;
}

}  // namespace vantorel
