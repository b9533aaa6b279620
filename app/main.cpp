/*
 * Creates the Qt application and CParvoApp. If InitInstance fails, the program exits through
 * ExitInstance(0) without running the event loop; otherwise the event loop's result passes through
 * ExitInstance.
 */
#include <QApplication>

#include "app/parvoapp.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Parvo");
  CParvoApp app;
  if (!app.InitInstance()) return app.ExitInstance(0);
  return app.ExitInstance(QApplication::exec());
}
