/*
 * Wraps modal Qt file dialogs for the pages: one picks an existing file through a language-table
 * filter, and the other picks a folder. Both return an empty string on cancel.
 */
#include "app/filedialogs.h"

#include <QFileDialog>

#include "app/qtcommon/filefilter.h"
#include "app/uitext.h"

QString ChooseOpenFile(QWidget* parent, int filterTextId, const QString& defaultSuffix, const QString& startDir) {
  QFileDialog dialog(parent, QString(), startDir);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(FileFilter(ResText(filterTextId)));
  dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted) return QString();
  // value(0) gives an empty string if an accepted dialog selected nothing.
  return dialog.selectedFiles().value(0);
}

QString ChooseFolder(QWidget* parent) {
  QFileDialog dialog(parent, ResText(260));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (dialog.exec() != QDialog::Accepted) return QString();
  QString folder = dialog.selectedFiles().value(0);
  if (folder.isEmpty()) return folder;
  // The trailing slash lets callers append a file name directly; an empty choice is returned
  // unchanged.
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}
