// The Single-Download page: an application image and/or a boot image into
// every phone, optionally erasing the file-system area and backing up and
// restoring NV items.
#pragma once

#include <QString>

#include "app/downloadpagebase.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

class CDownloadPage : public CDownloadPageBase {
 public:
  explicit CDownloadPage(QWidget* parent);
  ~CDownloadPage() override;

  // The controls, by their part on the page.
  QCheckBox* AppCheck() const { return appCheck_; }
  QComboBox* AppCombo() const { return appCombo_; }
  QPushButton* AppBrowse() const { return appBrowse_; }
  QCheckBox* BootCheck() const { return bootCheck_; }
  QComboBox* BootCombo() const { return bootCombo_; }
  QPushButton* BootBrowse() const { return bootBrowse_; }
  QComboBox* BaudCombo() const { return baudCombo_; }
  QCheckBox* EsnCheck() const { return esnCheck_; }
  QCheckBox* RfCheck() const { return rfCheck_; }
  QCheckBox* OrvoNvCheck() const { return orvoNvCheck_; }
  QCheckBox* EfsCheck() const { return efsCheck_; }
  QCheckBox* SpcSwitch() const { return spcSwitch_; }
  QLineEdit* SpcEdit() const { return spcEdit_; }
  QGroupBox* EraseGroup() const { return eraseGroup_; }

  // The members the controls exchange with.
  int m_appCheck = 0, m_bootCheck = 0, m_esnCheck = 0, m_rfCheck = 0, m_orvoNvCheck = 0, m_spcSwitch = 0,
      m_efsCheck = 0;
  QString m_spc;

  // Controls to members (save) or members to controls.
  void UpdateData(bool save);

  // The check boxes' handlers (the boxes toggle themselves).
  void OnAppCheck();
  void OnBootCheck();
  void OnEfsCheck();
  void OnEsnCheck();
  void OnRfCheck();
  void OnOrvoNvCheck();
  void OnSpcSwitch();
  void OnBrowseApp();
  void OnBrowseBoot();
  // The line rate a start hands to its worker.
  int BaudRate() const;

 protected:
  bool OnInitDialog() override;
  std::shared_ptr<CDownloadThread> CreateWorker(const std::string& port, const std::string& type,
                                                const plat::MailboxPtr& owner) override;
  void StartRow(int row) override;
  bool CheckStartAll() override;
  void SaveOnDestroy() override;

 private:
  void CreateControls();
  void InitPage();
  void SetTexts();
  void ApplyConfig();
  void ApplySettings();
  void ApplyInterface();
  void ApplyFunction();
  void SetDefaults();
  void LoadRegistrySettings();
  void ApplySimpleMode();
  void HideForSimpleMode();
  // An NV backup check changed: the SPC switch follows.
  void FollowNvChecks(bool wantsSpc);
  // The chosen image of a combo when its check is set: false after the
  // message when there is none or its file does not open.
  bool ChosenImage(const QComboBox* combo, int noneText, int missingText, std::string& path);
  void WriteCheck(const char* value, int state);

  QCheckBox* appCheck_ = nullptr;
  QComboBox* appCombo_ = nullptr;
  QPushButton* appBrowse_ = nullptr;
  QCheckBox* bootCheck_ = nullptr;
  QComboBox* bootCombo_ = nullptr;
  QPushButton* bootBrowse_ = nullptr;
  QGroupBox* baudGroup_ = nullptr;
  QComboBox* baudCombo_ = nullptr;
  QGroupBox* backupGroup_ = nullptr;
  QCheckBox* esnCheck_ = nullptr;
  QCheckBox* rfCheck_ = nullptr;
  QCheckBox* orvoNvCheck_ = nullptr;
  QGroupBox* eraseGroup_ = nullptr;
  QCheckBox* efsCheck_ = nullptr;
  QGroupBox* spcGroup_ = nullptr;
  QLineEdit* spcEdit_ = nullptr;
  QCheckBox* spcSwitch_ = nullptr;
};
