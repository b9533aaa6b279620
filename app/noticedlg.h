// The wizard's second page: the notice from Readme.txt.
#pragma once

#include "app/mydialog.h"

class CNoticeDlg : public CMyDialog {
 public:
  explicit CNoticeDlg(QWidget* parent);

  QString m_notice;  // edit 1104

  // Readme.txt of the program folder; empty when it does not open.
  void LoadReadmeText();

 protected:
  bool OnInitDialog() override;
  void CreateControls() override;
  void InitTransparentControls() override;
  void DoDataExchange(bool save) override;
  void UpdateButtons() override;
};
