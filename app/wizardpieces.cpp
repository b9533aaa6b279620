/*
 * Helpers shared by the wizard pages: a read-only, width-wrapped text box placed in dialog units;
 * CButtonST lookup by id; icons from the skin and texts from the language table set on those
 * buttons; and check-state changes that also work inside exclusive groups.
 */
#include "app/wizardpieces.h"

#include <QPlainTextEdit>

#include "app/buttonst.h"
#include "app/dlgcontrols.h"
#include "app/qtcommon/dlu.h"
#include "app/icons.h"
#include "app/skin.h"
#include "app/uitext.h"

QPlainTextEdit* NewTextBox(QWidget* dialog, int x, int y, int w, int h) {
  auto* edit = new QPlainTextEdit(dialog);
  edit->setReadOnly(true);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit->setGeometry(DluRect(x, y, w, h));
  return edit;
}

// The dynamic_cast yields null for an id that is not a CButtonST, and SetButton and
// TakeUpBackground then skip that id.
CButtonST* Button(const CDlgControls& controls, int id) { return dynamic_cast<CButtonST*>(controls.Get(id)); }

void SetButton(const CDlgControls& controls, int id, int iconId, int textId) {
  CButtonST* b = Button(controls, id);
  if (!b) return;
  b->SetIcon(SkinIcon(iconId));
  b->setText(ResText(textId));
}

void TakeUpBackground(const CDlgControls& controls, std::initializer_list<int> ids, const QPixmap& background) {
  for (int id : ids)
    if (CButtonST* b = Button(controls, id)) b->SetBk(background);
}

void SetCheck(QAbstractButton* button, bool checked) {
  if (!button || button->isChecked() == checked) return;
  if (checked) {
    button->setChecked(true);  // the others of its group give way
    return;
  }
  // A group's checked button does not let go by itself.
  const bool exclusive = button->autoExclusive();
  // Turning autoExclusive off for a moment lets a checked radio be unchecked; the flag is then
  // restored.
  button->setAutoExclusive(false);
  button->setChecked(false);
  button->setAutoExclusive(exclusive);
}
