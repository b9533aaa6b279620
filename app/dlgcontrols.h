// The controls of a skinned dialog by their ids, and which of them let the
// dialog's painted background show through: a listed control draws no
// background of its own, every other one fills its area with the dialog's
// plain colour.
#pragma once

#include <QString>
#include <map>
#include <vector>

class CButtonST;
class QLabel;
class QWidget;

class CDlgControls {
 public:
  // id: the control's id in its dialog; the control is placed at the
  // rectangle given in dialog units.
  QLabel* AddStatic(QWidget* dialog, int id, int x, int y, int w, int h);
  CButtonST* AddButton(QWidget* dialog, int id, int x, int y, int w, int h);
  void Add(int id, QWidget* control);
  QWidget* Get(int id) const;

  // The see-through list.
  void AddTransparent(int id) { transparent_.push_back(id); }
  const std::vector<int>& Transparent() const { return transparent_; }
  bool IsTransparent(int id) const;
  // Gives every control its background as the list says.
  void ApplyCtlColors() const;

  // Sets a static's text only when it differs, so a refresh from the
  // members does not redraw what has not changed; a static grows to show
  // the whole text (FitToText).
  void SetText(int id, const QString& text) const;

 private:
  std::map<int, QWidget*> controls_;
  std::vector<int> transparent_;
};
