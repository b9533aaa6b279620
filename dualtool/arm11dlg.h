// CArm11Dlg: the download page, the whole working surface of the program.
// The operator chooses the modem image folder and the modem options, the
// application-side images and the partitions to erase, and presses Begin;
// an operation then runs on a thread of its own and everything that happens
// shows as coloured lines in the log.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "app/qtcommon/colors.h"
#include "app/qtcommon/pagedialog.h"
#include "fastboot/quarrin.h"
#include "modemlib/basilk.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vantorel {

class CColorListBox;
class COperation;

// The values the page exchanges with its controls and keeps in Setting.ini.
struct PageValues {
  QString appPath;
  QString amssPath;
  QString bootPath;
  QString userDataPath;
  QString systemPath;
  QString recoveryPath;
  int choiceApps = 0;
  int choiceAmss = 0;
  int choiceBoot = 0;
  int choiceUserData = 0;
  int choiceSystem = 0;
  int choiceRecovery = 0;
  int eraseBoot = 0;
  int eraseAmss = 0;
  int eraseRecovery = 0;
  int eraseUserData = 0;
  int eraseSystem = 0;
  int eraseEFS = 0;
  QString spc;
  int backupESN = 0;
  int backupRF = 0;
  int backupOrvo = 0;
};

// Without the modem side: no file system erase, no NV backup, no code.
void ClearModemOptions(PageValues& values);

class CArm11Dlg : public CPageDialog {
 public:
  static constexpr UINT IDD = 129;

  explicit CArm11Dlg(QWidget* parent);
  // Deletes the operation object, then saves the settings.
  ~CArm11Dlg() override;

  // Setting.ini beside the program.
  void LoadSettings();
  void SaveSettings();

  // Controls into the members (save) or the members into the controls.
  void UpdateData(bool save);
  void EnableControls();
  void OnBegin();
  bool PrepareParams();
  // MSG_OPERATION: 0 begins an operation, 1 ends it.
  LRESULT OnOperation(WPARAM wParam);
  // Adds a log line; a repeat of the last line's text before "(" is merged.
  void AddMessage(const QString& text, COLORREF color);

  // Synchronous hand-over from any thread: the message or the log line is
  // handled on the page's thread before the call returns.
  LRESULT SendMessage(UINT id, WPARAM wParam, LPARAM lParam);
  void SendLogLine(const QString& text, COLORREF color);

  bool IsBusy() const;
  QWidget* GetDlgItem(int id) const;
  CColorListBox& Log() const { return *log_; }
  PageValues& Values() { return values_; }
  const DownloadParamArm11& Arm11Param() const { return arm11_; }
  const DownloadParamArm9& Arm9Param() const { return arm9_; }
  // The current operation's modem-side object; null before the first Begin.
  CArm9Download* CurrentArm9() const;
  // The search for the phone's diagnostic port (the modem-side library's
  // port finder); tests put a port of their own in its place.
  void SetPortFinder(std::function<std::string()> finder) { portFinder_ = std::move(finder); }

 protected:
  bool OnInitDialog() override;
  void WindowProc(const plat::Message& msg) override;

 private:
  void CreateControls();
  void OnAppsCheck();
  void OnChoiceCheck();
  void OnBrowseImage(QString PageValues::* member, const QString& extension, const QString& filter);
  void OnBrowseApps();
  // The file and folder choosers of the Browse buttons; empty when the
  // operator cancels.
  QString ChooseImageFile(const QString& extension, const QString& filter);
  QString ChooseFolder();
  void SetBusy(bool busy);
  LRESULT Send(const std::function<LRESULT()>& handler);

  PageValues values_;
  DownloadParamArm11 arm11_;
  DownloadParamArm9 arm9_;
  mutable std::mutex busyLock_;
  bool busy_ = false;
  std::shared_ptr<COperation> operation_;
  int mergeCount_ = 0;
  std::function<std::string()> portFinder_;

  std::map<int, QWidget*> controls_;
  std::map<int, QCheckBox*> checks_;
  std::map<int, QLineEdit*> edits_;
  CColorListBox* log_ = nullptr;
};

}  // namespace vantorel
