// The ISO-Download page: one ISO image written into the ISO area (what the
// phone shows as its built-in CD-ROM) of every phone whose row is started.
// The view builds it like the other pages but never offers its tab button.
#pragma once

#include <QString>

#include "app/downloadpagebase.h"

class QCheckBox;
class QLineEdit;

class CISODownloadPage : public CDownloadPageBase {
 public:
  explicit CISODownloadPage(QWidget* parent);
  ~CISODownloadPage() override;

  QCheckBox* IsoCheck() const { return isoCheck_; }
  QLineEdit* IsoEdit() const { return isoEdit_; }
  QPushButton* IsoBrowse() const { return isoBrowse_; }

  // With ISOFile set the rows' workers are given the ISO path; without it a
  // run erases the ISO area and writes no image.
  int m_isoFile = 0;
  QString m_isoPath;

  void UpdateData(bool save) override;
  void OnIsoCheck();
  void OnBrowseIso();
  // True when the rows may start; false after its message.
  bool CheckIsoFile();

 protected:
  bool OnInitDialog() override;
  std::shared_ptr<CDownloadThread> CreateWorker(const std::string& port, const std::string& type,
                                                const plat::MailboxPtr& owner) override;
  bool CheckRowStart() override;
  bool CheckStartAll() override;
  void StartRow(int row) override;
  // A failed row can be started again at once.
  bool StartableAfterError() const override { return true; }

 private:
  void CreateControls();
  void InitPage();
  void SetTexts();
  void ApplyConfig();
  void ApplyInterface();
  void ApplyFunction();
  void SetDefaults();
  void LoadRegistrySettings();
  void EnableIsoChoice(bool enable);

  QCheckBox* isoCheck_ = nullptr;
  QLineEdit* isoEdit_ = nullptr;
  QPushButton* isoBrowse_ = nullptr;
};
