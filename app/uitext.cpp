/*
 * Turns language-table texts and byte file names into Qt strings: ResText decodes a table entry
 * through plat::DecodeText, and the path pair converts through QFile's file-name encoding in both
 * directions.
 */
#include "app/uitext.h"

#include <QFile>

#include "engine/common/langtable.h"
#include "platform/text.h"

QString ResText(int id) { return QString::fromStdString(plat::DecodeText(GetResString(id))); }

QString AppName() { return ResText(57344); }

QString PathToQString(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string QStringToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
