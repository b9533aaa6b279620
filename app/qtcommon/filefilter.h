// File filters as the programs' texts write them, "text(*.a;*.b)|*.a;*.b|"
// (a shown text and its patterns, each closed by "|"), as the name filters
// of Qt's file dialog.
#pragma once

#include <QString>

// "text (*.a *.b)" for each pair, filters separated by ";;". A list of
// patterns in parentheses at the end of the shown text is dropped there, so
// the dialog shows the patterns once.
QString FileFilter(const QString& windowsFilter);
