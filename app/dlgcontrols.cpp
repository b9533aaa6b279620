/*
 * Keeps a dialog's controls in a map by id, plus a list of see-through ids. AddStatic and
 * AddButton create controls at dialog-unit rectangles and register them; ApplyCtlColors and
 * SetText later find them by id.
 */
#include "app/dlgcontrols.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>

#include "app/buttonst.h"
#include "app/qtcommon/dlu.h"
#include "app/textfit.h"

QLabel* CDlgControls::AddStatic(QWidget* dialog, int id, int x, int y, int w, int h) {
  auto* label = new QLabel(dialog);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(DluRect(x, y, w, h));
  Add(id, label);
  return label;
}

CButtonST* CDlgControls::AddButton(QWidget* dialog, int id, int x, int y, int w, int h) {
  auto* button = new CButtonST(dialog);
  button->setGeometry(DluRect(x, y, w, h));
  Add(id, button);
  return button;
}

// A second control with the same id replaces the first in the map.
void CDlgControls::Add(int id, QWidget* control) { controls_[id] = control; }

QWidget* CDlgControls::Get(int id) const {
  auto it = controls_.find(id);
  // An unknown id gives nullptr, which SetText then ignores because every cast fails.
  return it == controls_.end() ? nullptr : it->second;
}

bool CDlgControls::IsTransparent(int id) const {
  return std::find(transparent_.begin(), transparent_.end(), id) != transparent_.end();
}

void CDlgControls::ApplyCtlColors() const {
  for (const auto& [id, control] : controls_) {
    // Buttons draw themselves; the rest take the dialog's brush or none.
    if (dynamic_cast<CButtonST*>(control)) continue;
    // An auto-filled control paints its palette's window colour first; a see-through one leaves
    // the dialog's own painting visible.
    control->setAutoFillBackground(!IsTransparent(id));
  }
}

void CDlgControls::SetText(int id, const QString& text) const {
  QWidget* w = Get(id);
  if (auto* label = dynamic_cast<QLabel*>(w)) {
    if (label->text() == text) return;
    label->setText(text);
    // Only a changed label is refitted, so an equal text costs neither a relayout nor a repaint.
    FitToText(label);
  } else if (auto* edit = dynamic_cast<QPlainTextEdit*>(w)) {
    // Compared with what was last set: the document's own reading of a text
    // may differ from it (line ends, no-break spaces).
    if (edit->property("exchanged").toString() == text) return;
    edit->setPlainText(text);
    edit->setProperty("exchanged", text);
  } else if (auto* other = dynamic_cast<QAbstractButton*>(w)) {
    if (other->text() != text) other->setText(text);
  }
}
