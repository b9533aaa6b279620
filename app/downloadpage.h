// The Single-Download page: an application image and/or a boot image into
// every phone, optionally erasing the file-system area and backing up and
// restoring NV items.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include "app/downloadpagebase.h"

struct DownloadParam;

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

class CDownloadPage : public CDownloadPageBase {
 public:
  explicit CDownloadPage(QWidget* parent);
  ~CDownloadPage() override;

  // Where the controls stand on a page's form, in dialog units (x, y, width,
  // height; a drop-down's height is its list's).
  struct Form {
    QSize size;
    QRect appCheck, appCombo, appBrowse, bootCheck, bootCombo, bootBrowse;
    QRect refresh, baudGroup, baudCombo, backupGroup, esnCheck, rfCheck, orvoNvCheck;
    QRect startAll, eraseGroup, efsCheck, spcGroup, spcEdit, spcSwitch, list;
  };
  // How the NV backup checks drive the SPC switch on a page.
  struct SpcRules {
    bool esnAlone;        // ticking ESN/MEID looks at its own state only (not ORVONV's too)
    bool readBeforeOff;   // the controls are read into the members before the switch goes off
  };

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
  QGroupBox* EraseGroup() const { return eraseGroup_; }

  // The members the controls exchange with.
  int m_appCheck = 0, m_bootCheck = 0, m_esnCheck = 0, m_rfCheck = 0, m_orvoNvCheck = 0, m_efsCheck = 0;

  void UpdateData(bool save) override;

  // The check boxes' handlers (the boxes toggle themselves).
  void OnAppCheck();
  void OnBootCheck();
  void OnEfsCheck();
  void OnEsnCheck();
  void OnRfCheck();
  void OnOrvoNvCheck();
  void OnBrowseApp();
  void OnBrowseBoot();

 protected:
  // A page of this kind with its own registry key and SPC rules.
  CDownloadPage(QWidget* parent, const char* pageKey, SpcRules spcRules);

  bool OnInitDialog() override;
  // Builds the page's controls.
  virtual void BuildControls();
  // The controls that every page of this kind has, where the form has them.
  void CreateControls(const Form& form);
  void InitPage();
  // Sets the captions from the language table, then fits the controls to
  // them.
  virtual void SetTexts();
  virtual void ApplyInterface();
  virtual void LoadRegistrySettings();
  // The reduced single-page mode; a page without one does nothing here.
  virtual void ApplySimpleMode();
  // A row start's RAM loader, after the baud rate and before the images:
  // false (after its message) when the row must not start.
  virtual bool SetRamLoader(DownloadParam&) { return true; }
  void WriteCheck(const char* value, int state);
  const std::string& PageKey() const { return pageKey_; }
  std::shared_ptr<CDownloadThread> CreateWorker(const std::string& port, const std::string& type,
                                                const plat::MailboxPtr& owner) override;
  void StartRow(int row) override;
  bool CheckStartAll() override;
  void SaveOnDestroy() override;

 private:
  // Widens the controls whose texts need more room than the form gives
  // them; what they run into gives way.
  void FitTexts();
  void ApplyConfig();
  void ApplySettings();
  void ApplyFunction();
  void SetDefaults();
  // An NV backup check changed: the SPC switch follows.
  void FollowNvChecks(bool wantsSpc);
  bool AnyBackup() const { return m_esnCheck || m_rfCheck || m_orvoNvCheck; }
  // The chosen image of a combo when its check is set: false after the
  // message when there is none or its file does not open.
  bool ChosenImage(const QComboBox* combo, int noneText, int missingText, std::string& path);

  const std::string pageKey_;
  const std::string appFileList_;
  const std::string bootFileList_;
  const SpcRules spcRules_;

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
};
