/*
 * Starts the Qt application and runs CVantorelApp::InitInstance; the process exits with 0 in every
 * case.
 */
#include <QApplication>

#include "dualtool/vantorelapp.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Vantorel");
  vantorel::CVantorelApp app;
  app.InitInstance();
  return 0;
}
