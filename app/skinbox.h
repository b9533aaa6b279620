// The update wizard's two small modal boxes, without an owner window: the
// exit confirmation and the failure box. Each paints its own background (the
// box strip stretched over it, the band below), lets its statics show it and
// lets its buttons take it up.
#pragma once

#include <QDialog>
#include <QPixmap>

#include "app/dlgcontrols.h"

class CColorStatic;

class CSkinBox : public QDialog {
 public:
  QWidget* GetDlgItem(int id) const { return controls_.Get(id); }
  bool IsTransparentControl(int id) const { return controls_.IsTransparent(id); }
  // OK: the program ends at once with exit code -1.
  void OnConfirmExit();

 protected:
  explicit CSkinBox(int captionId);
  void paintEvent(QPaintEvent* e) override;
  // The box's buttons, which take up the painted background.
  std::vector<int> buttons_;
  CDlgControls controls_;

 private:
  QPixmap background_;
};

class CExitDlg : public CSkinBox {
 public:
  CExitDlg();
};

class CFailDlg : public CSkinBox {
 public:
  explicit CFailDlg(const QString& error);
  CColorStatic* ErrorText() const;

 protected:
  // Only OK leaves the failure box: Escape and the window's close do nothing.
  void reject() override {}
};
