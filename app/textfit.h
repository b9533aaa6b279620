// Room for the texts of a form whose dialog units were laid out for another
// font: a control widens to what its text needs at its own font, and what it
// then runs into gives way, as little as it can. Everything else keeps the
// form's place and size.
#pragma once

#include <vector>

class QWidget;

// Widens a check box, radio button, combo box (for its widest entry) or
// label whose text needs more room than the control has, counting what its
// style draws beside the text; its place stays. A word-wrapped label grows
// downwards instead. Other controls are left as they are.
void FitToText(QWidget* control);

// One item of a row of a form: a control, or a group box with the row of
// controls it holds.
struct FormItem {
  QWidget* control;
  std::vector<FormItem> inside;
};

// Fits the texts of a row, left to right: a group box grows to keep what it
// holds inside its frame; an item that the one before it now reaches gives
// way to the right, keeping the form's gap up to 3 pixels: a push button by
// narrowing from its left edge, anything else by moving, with what it holds.
void FitRow(const std::vector<FormItem>& row);
