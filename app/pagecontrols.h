// Small helpers for building a page's controls from its form: positions in
// dialog units, check boxes with their text left of the box, the check state
// as the 0 or 1 the pages keep and as the value stored under a page key, the
// enable flags of config.ini, and the line-rate box.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/common/configkeys.h"

class CIniFile;
class QCheckBox;
class QComboBox;
class QRect;
class QWidget;

// A check box whose text stands left of the box.
QCheckBox* TextLeftCheck(QWidget* parent);
// Box and text as close as on the forms, so short check boxes keep their text.
void TightenCheck(QCheckBox* box);

// Places a control at x, y with width and height in dialog units.
void Place(QWidget* w, int x, int y, int width, int height);
void Place(QWidget* w, const QRect& dluRect);

// A drop-down keeps its own height; the form's height is its list's.
void PlaceCombo(QComboBox* c, int x, int y, int width);

// 1 when the box is ticked, else 0.
int Checked(const QCheckBox* box);
// Check boxes to their members (save) or members to their boxes.
void ExchangeChecks(bool save, std::initializer_list<std::pair<QCheckBox*, int*>> pairs);

// Enables each control when its key of config.ini is not 0.
void EnableByConfig(const CIniFile& ini, std::initializer_list<std::pair<QWidget*, cfg::IntKey>> controls);

// A check state stored under a page key: 1 when the value reads exactly
// "1", 0 for any other value; false, with the state left as it was, when
// the value cannot be read.
bool ReadCheckValue(const std::string& key, const char* name, int& state);
// The same for several values, in order.
void ReadCheckValues(const std::string& key, std::initializer_list<std::pair<const char*, int*>> values);
// Stores a check state as "1" or "0".
void WriteCheckValue(const std::string& key, const char* name, int state);

// The editable line-rate box with its entries "460800", "115200", "230400"
// and "38400", in this order.
QComboBox* NewBaudCombo(QWidget* parent);
// Selects entry index; an index that names no entry leaves none selected.
void SelectBaudEntry(QComboBox* combo, int index);
// The rate the box shows, chosen or typed; a box that shows no rate
// (nothing chosen, or no number typed) gives the usual 460800.
int BaudRateOf(const QComboBox* combo);
