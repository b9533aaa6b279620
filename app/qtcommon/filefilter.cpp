/*
 * Converts pipe-separated filter strings into Qt name filters. Each shown text, stripped of a
 * trailing pattern list, is paired with the piece after it.
 */
#include "app/qtcommon/filefilter.h"

#include <QStringList>

namespace {

// The shown text without a pattern list in parentheses at its end.
QString FilterName(const QString& text) {
  QString name = text.trimmed();
  const qsizetype open = name.lastIndexOf('(');
  // Only a parenthesised tail holding a "*" is dropped: "Text (*.txt)" becomes "Text", while
  // "Setup (beta)" stays whole.
  if (name.endsWith(')') && open >= 0 && name.indexOf('*', open) >= 0) name = name.left(open).trimmed();
  return name;
}

}  // namespace

QString FileFilter(const QString& windowsFilter) {
  const QStringList parts = windowsFilter.split('|', Qt::SkipEmptyParts);
  QStringList filters;
  // Empty pieces are skipped before pairing, and a last text without a pattern piece is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    filters << QString("%1 (%2)").arg(FilterName(parts[i]), patterns.join(' ')).trimmed();
  }
  return filters.join(";;");
}
