// Small helpers for building a page's controls from its form: positions in
// dialog units, check boxes with their text left of the box, and the check
// state as the 0 or 1 the pages keep.
#pragma once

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
