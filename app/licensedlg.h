// The wizard's first page: the license. Next stays disabled until "I agree."
// is chosen.
#pragma once

#include "app/mydialog.h"

class CButtonST;
class QRadioButton;

class CLicenseDlg : public CMyDialog {
 public:
  explicit CLicenseDlg(QWidget* parent);

  // The members the controls show.
  QString m_title;     // static 1098
  QString m_subtitle;  // static 1099
  int m_disagree = 1;  // check state of "I do not agree." (1101)
  QString m_license;   // edit 1102

  void OnAgree();
  void OnDisagree();
  // License.txt of the program folder; empty when it does not open.
  void LoadLicenseText();

  CButtonST* NextButton() const;
  QRadioButton* AgreeRadio() const;
  QRadioButton* DisagreeRadio() const;

 protected:
  bool OnInitDialog() override;
  void CreateControls() override;
  void InitTransparentControls() override;
  void DoDataExchange(bool save) override;
  void DrawExtraBitmaps(QPainter& p) override;
  void UpdateButtons() override;
};
