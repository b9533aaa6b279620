// The Save-Download page: a saved factory image set, kept in one folder,
// written back into every phone whose row is started, with the backup and
// restore of ESN/MEID, RF and ORVONV items as its only options. While one of
// its workers runs, the main frame switches phones that show up as CD-ROM
// drives back to ports.
#pragma once

#include <QString>

#include "app/downloadpagebase.h"
#include "engine/common/downloadparam.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class CSaveDownloadPage : public CDownloadPageBase {
 public:
  explicit CSaveDownloadPage(QWidget* parent);
  ~CSaveDownloadPage() override;

  QLineEdit* FolderEdit() const { return folderEdit_; }
  QPushButton* FolderBrowse() const { return folderBrowse_; }
  QCheckBox* EsnCheck() const { return esnCheck_; }
  QCheckBox* RfCheck() const { return rfCheck_; }
  QCheckBox* OrvoNvCheck() const { return orvoNvCheck_; }

  QString m_folder;           // as shown in the edit
  std::string m_checkedFolder;  // as CheckPath left it; what the workers get
  int m_esnCheck = 0, m_rfCheck = 0, m_orvoNvCheck = 0;

  void UpdateData(bool save) override;
  void BrowseForFolder();
  // The check boxes' handlers (the boxes toggle themselves).
  void OnEsnCheck();
  void OnRfCheck();
  void OnOrvoNvCheck();
  // The folder and the backup options of the next starts; false after its
  // message when no folder is given.
  bool CheckStart();

 protected:
  bool OnInitDialog() override;
  std::shared_ptr<CDownloadThread> CreateWorker(const std::string& port, const std::string& type,
                                                const plat::MailboxPtr& owner) override;
  bool CheckRowStart() override;
  bool CheckStartAll() override;
  // Start all has checked once for every row.
  void StartAllRow(int row) override { StartOrStopRow(row); }
  void StartRow(int row) override;
  void SaveOnDestroy() override;

 private:
  void CreateControls();
  void SetTexts();
  void InitPage();
  void SetDefaults();
  void LoadRegistrySettings();
  bool CheckPath();
  bool ReadOptions();
  void WriteCheck(const char* value, int state);

  // Made once with the page: the service programming code stays the default
  // and no QCN items are kept, as the page offers neither.
  NvParam nv_;

  QLabel* folderLabel_ = nullptr;
  QLineEdit* folderEdit_ = nullptr;
  QPushButton* folderBrowse_ = nullptr;
  QGroupBox* backupGroup_ = nullptr;
  QCheckBox* esnCheck_ = nullptr;
  QCheckBox* rfCheck_ = nullptr;
  QCheckBox* orvoNvCheck_ = nullptr;
};
