// The Multi-Download page: multi-image downloads. The operator names one
// folder that holds a multi-image set; every row started here hands it to
// its worker with the download type "MULTI". The page offers the line rate,
// the erase pair Partition and Filesystem (each rules the other out), the
// NV backup options, the service programming code, and a Default MSM choice
// that the workers take for a phone that reports no chip code.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "app/downloadpagebase.h"
#include "engine/worker/defaultmsm.h"

class QComboBox;
class QGroupBox;
class QLabel;

class CMDownloadPage : public CDownloadPageBase {
 public:
  explicit CMDownloadPage(QWidget* parent);
  ~CMDownloadPage() override;

  // The controls, by their part on the page.
  QLineEdit* FolderEdit() const { return folderEdit_; }
  QPushButton* BrowseButton() const { return browse_; }
  QComboBox* BaudCombo() const { return baudCombo_; }
  QCheckBox* EsnCheck() const { return esnCheck_; }
  QCheckBox* QcnCheck() const { return qcnCheck_; }
  QCheckBox* RfCheck() const { return rfCheck_; }
  QCheckBox* OrvoNvCheck() const { return orvoNvCheck_; }
  QCheckBox* PartitionCheck() const { return partitionCheck_; }
  QCheckBox* FilesystemCheck() const { return filesystemCheck_; }
  QGroupBox* EraseGroup() const { return eraseGroup_; }
  QComboBox* DefaultMsmCombo() const { return defaultMsm_; }

  // The members the controls exchange with.
  QString m_folder;
  int m_esnCheck = 0, m_qcnCheck = 0, m_rfCheck = 0, m_orvoNvCheck = 0, m_partitionCheck = 0,
      m_filesystemCheck = 0;

  void UpdateData(bool save) override;

  // The Default MSM choice as the workers ask for it, from any thread: the
  // text of the selected entry, empty when none is selected.
  std::string GetDefaultMsm() const;

  // The check boxes' handlers (the boxes toggle themselves).
  void OnEsnCheck();
  void OnQcnCheck();
  void OnRfCheck();
  void OnOrvoNvCheck();
  void OnPartitionCheck();
  void OnFilesystemCheck();
  void BrowseForFolder();

 protected:
  bool OnInitDialog() override;
  std::shared_ptr<CDownloadThread> CreateWorker(const std::string& port, const std::string& type,
                                                const plat::MailboxPtr& owner) override;
  bool CheckRowStart() override;
  bool CheckStartAll() override;
  void StartRow(int row) override;
  void SaveOnDestroy() override;
  bool StartableAfterError() const override { return true; }
  void OnGetFlashType(int row) override;
  int ListWidthMargin() const override { return 28; }

 private:
  void CreateControls();
  void InitPage();
  void SetTexts();
  void ApplyConfig();
  void ApplyInterface();
  void ApplyFunction();
  void SetDefaults();
  void LoadRegistrySettings();
  void ApplySimpleMode();
  void FillDefaultMsm();
  void UpdateEraseGroup();
  // The folder, trimmed, names something that exists; else the message.
  bool CheckFolder();
  // The backup option boxes other than ESN/MEID changed.
  void FollowItemChecks();
  bool AnyBackup() const { return m_esnCheck || m_qcnCheck || m_rfCheck || m_orvoNvCheck; }
  void WriteCheck(const char* value, int state);

  QLabel* folderLabel_ = nullptr;
  QLineEdit* folderEdit_ = nullptr;
  QPushButton* browse_ = nullptr;
  QGroupBox* msmGroup_ = nullptr;
  QComboBox* defaultMsm_ = nullptr;
  QGroupBox* baudGroup_ = nullptr;
  QComboBox* baudCombo_ = nullptr;
  QGroupBox* backupGroup_ = nullptr;
  QCheckBox* esnCheck_ = nullptr;
  QCheckBox* rfCheck_ = nullptr;
  QCheckBox* orvoNvCheck_ = nullptr;
  QCheckBox* qcnCheck_ = nullptr;
  QGroupBox* eraseGroup_ = nullptr;
  QCheckBox* partitionCheck_ = nullptr;
  QCheckBox* filesystemCheck_ = nullptr;
  // The selection's text, kept for the workers under its own lock.
  std::shared_ptr<CDefaultMsmChoice> msmChoice_;
};
