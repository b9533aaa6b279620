/*
 * Converts between Qt strings and narrow library text. The program folder is decoded as a file
 * name, and narrow text goes through plat::DecodeText, losing a leading byte-order mark.
 */
#include "dualtool/apptext.h"

#include <QFile>

#include "platform/appdir.h"
#include "platform/text.h"

namespace vantorel {

QString GetAppDir() { return QFile::decodeName(QByteArray::fromStdString(plat::GetProgramDir())); }

std::string WideToAnsi(const QString& text) { return QFile::encodeName(text).toStdString(); }

QString AnsiToWide(const std::string& text) {
  if (text.empty()) return QString();
  QString wide = QString::fromStdString(plat::DecodeText(text));
  if (wide.startsWith(QChar(0xFEFF))) wide.remove(0, 1);
  return wide;
}

}  // namespace vantorel
