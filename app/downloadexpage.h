// The Extend-Download page: the Single-Download page with one more input, a
// RAM-loader file the operator names. With RamFile ticked every row start
// hands that file to its worker as the RAM loader; without it the worker
// finds one in the program's Ram folder as usual.
#pragma once

#include "app/downloadpage.h"

class CDownloadExPage : public CDownloadPage {
 public:
  explicit CDownloadExPage(QWidget* parent);
  ~CDownloadExPage() override;

  QCheckBox* RamCheck() const { return ramCheck_; }
  QLineEdit* RamEdit() const { return ramEdit_; }
  QPushButton* RamBrowse() const { return ramBrowse_; }

  int m_ramFile = 0;
  QString m_ramPath;

  void UpdateData(bool save) override;
  void OnRamCheck();
  void OnBrowseRam();

 protected:
  void BuildControls() override;
  void SetTexts() override;
  void ApplyInterface() override;
  void LoadRegistrySettings() override;
  void ApplySimpleMode() override {}
  bool SetRamLoader(DownloadParam& dp) override;
  bool CheckStartAll() override;
  void SaveOnDestroy() override;

 private:
  void SaveRamPath();

  QCheckBox* ramCheck_ = nullptr;
  QLineEdit* ramEdit_ = nullptr;
  QPushButton* ramBrowse_ = nullptr;
};
