// The wizard's last page: the update is done and the phone's new version is
// shown; Finish ends the wizard.
#pragma once

#include <string>

#include "app/mydialog.h"

class CButtonST;
class QLabel;

class CCompleteDlg : public CMyDialog {
 public:
  explicit CCompleteDlg(QWidget* parent);

  // Static 1091: the completion text followed by the version.
  void SetNewVersion(const std::string& version);
  // Ends the wizard.
  void OnFinish();

  CButtonST* FinishButton() const;
  QLabel* VersionText() const;

 protected:
  bool OnInitDialog() override;
  void CreateControls() override;
  void InitTransparentControls() override;
  void UpdateButtons() override;
};
