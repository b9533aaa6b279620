// The NV restore page: writes the NV items of a backup file (.qnv) into a
// phone in diagnostic mode on a chosen port, without any download. The
// operator picks the file and the port, may give the phone's service
// programming code, and presses "Write NV"; the page's restore worker does
// the rest and its steps show as lines of the log and on the progress bar.
// One restore runs at a time: "Write NV" is disabled while one runs.
#pragma once

#include <QString>
#include <memory>

#include "app/qtcommon/pagedialog.h"

class CNVWriteThread;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class CNVPage : public CPageDialog {
 public:
  explicit CNVPage(QWidget* parent);
  ~CNVPage() override;

  QLineEdit* FileEdit() const { return fileEdit_; }
  QPushButton* BrowseButton() const { return browse_; }
  QComboBox* PortCombo() const { return portCombo_; }
  QPushButton* RefreshButton() const { return refresh_; }
  QCheckBox* SpcCheck() const { return spcCheck_; }
  QLineEdit* SpcEdit() const { return spcEdit_; }
  QPushButton* WriteButton() const { return write_; }
  QProgressBar* ProgressBar() const { return progress_; }
  QLabel* PercentText() const { return percent_; }
  QListWidget* Log() const { return log_; }
  // Whether a restore runs (from "Write NV" to the worker's end).
  bool Restoring() const { return restoring_; }
  // The restore worker, shared with its thread while a restore runs.
  const std::shared_ptr<CNVWriteThread>& Writer() const { return writer_; }

  void OnBrowse();
  void OnRefresh() { RefreshPorts(); }
  void OnWriteNV();
  void OnSpcCheck();
  void RefreshPorts();

  // The backup file chosen with Browse.
  QString m_filePath;
  int m_spcFlag = 0;
  // The code the next restore uses.
  QString m_spc;

 protected:
  bool OnInitDialog() override;
  void OnDestroy() override;
  void WindowProc(const plat::Message& msg) override;

 private:
  void BuildControls();
  void SetTexts();
  // The worker's reports, in order.
  void AddLog(const QString& text);
  void SetProgress(int percent);
  void TakeReports();

  QGroupBox* configGroup_ = nullptr;
  QLabel* fileLabel_ = nullptr;
  QLineEdit* fileEdit_ = nullptr;
  QPushButton* browse_ = nullptr;
  QLabel* portLabel_ = nullptr;
  QComboBox* portCombo_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QCheckBox* spcCheck_ = nullptr;
  QLineEdit* spcEdit_ = nullptr;
  QPushButton* write_ = nullptr;
  QLabel* progressLabel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* percent_ = nullptr;
  QListWidget* log_ = nullptr;

  plat::MailboxPtr writerBox_;
  std::shared_ptr<CNVWriteThread> writer_;
  bool restoring_ = false;
};
