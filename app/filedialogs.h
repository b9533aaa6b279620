// The file and folder choosers of the pages.
#pragma once

#include <QString>

class QWidget;

// Asks for an existing file to open. filterTextId: the language table's
// filter text; defaultSuffix: added to a typed name without one; startDir:
// the folder shown first (empty: the dialog's own choice). Empty when the
// operator cancels.
QString ChooseOpenFile(QWidget* parent, int filterTextId, const QString& defaultSuffix,
                       const QString& startDir = QString());

// Asks for a folder (title: text 260 "Select Path"). The chosen folder's
// full path ends with a separator; empty when the operator cancels.
QString ChooseFolder(QWidget* parent);
