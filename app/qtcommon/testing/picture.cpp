/*
 * Renders the window with grab and saves it as a PNG, after creating the folder path.
 */
#include "app/qtcommon/testing/picture.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

bool KeepPicture(QWidget* window, const QString& dir, const QString& name) {
  QDir().mkpath(dir);
  return window->grab().save(dir + "/" + name + ".png");
}
