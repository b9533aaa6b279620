// The image file histories of a download page: the entries of a combo box,
// most recent first, kept in the registry store as the values FILE00,
// FILE01, ... of a subkey of the page key.
#pragma once

#include <QString>
#include <string>

class QComboBox;

// The most entries a history keeps after an insertion at the top.
constexpr int kHistoryMax = 11;

// Adds FILE00 to FILE09, in order, as far as they can be read; a path whose
// file no longer opens is left out. Entry 0 is selected afterwards.
void LoadFileList(QComboBox* combo, const std::string& keyPath);
// Writes every entry as FILE%02d; the key is never created.
void SaveFileList(const QComboBox* combo, const std::string& keyPath);

// Puts a path at the top of the history and selects it; the oldest entry
// goes when the history is full.
void InsertAtTop(QComboBox* combo, const QString& path);
// A path chosen with Browse: an entry equal to it moves to the top.
void AddChosenPath(QComboBox* combo, const QString& path);
