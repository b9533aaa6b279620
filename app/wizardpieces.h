// Small pieces the update wizard's pages share.
#pragma once

#include <initializer_list>

class CButtonST;
class CDlgControls;
class QAbstractButton;
class QPixmap;
class QPlainTextEdit;
class QWidget;

// A read-only multi-line text box with a vertical scroll bar, placed in
// dialog units.
QPlainTextEdit* NewTextBox(QWidget* dialog, int x, int y, int w, int h);
CButtonST* Button(const CDlgControls& controls, int id);
// The button's icon and text by their resource and text ids.
void SetButton(const CDlgControls& controls, int id, int iconId, int textId);
// The buttons take up the page's freshly painted background.
void TakeUpBackground(const CDlgControls& controls, std::initializer_list<int> ids, const QPixmap& background);
// Sets a radio button's check: checking it unchecks the others of its group,
// unchecking the checked one leaves none of the group checked.
void SetCheck(QAbstractButton* button, bool checked);
