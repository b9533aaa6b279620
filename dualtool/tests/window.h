// The main dialog of the program over a program folder, driven the way an
// operator drives it, with a configuration folder of the test's own (where
// the key of the protected code is kept).
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/qtcommon/colors.h"
#include "app/qtcommon/testing/qtprint.h"
#include "dualtool/arm11dlg.h"
#include "dualtool/vantoreldlg.h"
#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"
#include "usbapi/simbackend.h"

namespace vantoreltest {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 100, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct LogLine {
  QString text;
  COLORREF color;
  bool operator==(const LogLine& o) const { return text == o.text && color == o.color; }
};
void PrintTo(const LogLine& l, std::ostream* os);
using Log = std::vector<LogLine>;

// An operation's log: its begin line, the lines between, its end and result
// lines.
Log Framed(const Log& inner, bool success);

// The simulated USB bus is in force for the window's life: fastboot devices
// are plugged into Bus().
class Window {
 public:
  // programDir: the program folder (Setting.ini); a folder of its own when
  // empty.
  explicit Window(const std::string& programDir = std::string());
  ~Window();

  // Opens the main dialog (reading Setting.ini) and shows it. Its search
  // for the phone's diagnostic port finds the port set here ("" for none),
  // or, after UseLibraryPortFinder, is the modem-side library's own.
  void Open();
  void SetPort(const std::string& port) { port_ = port; }
  void UseLibraryPortFinder() { libraryFinder_ = true; }
  // Ends the dialog the way the program ends: the dialog and the page go,
  // and the settings are saved.
  void Destroy();

  vantorel::CVantorelDlg& Dialog() { return *dialog_; }
  vantorel::CArm11Dlg& Page() { return *dialog_->Page(); }
  QCheckBox* Check(int id);
  QLineEdit* Edit(int id);
  QPushButton* Button(int id);
  // Clicks a button or check box as the operator does.
  void Click(int id);
  void Type(int id, const QString& text);

  Log LogLines();
  // Processes events until the page is idle; false after the time-out.
  bool WaitIdle(int timeoutMs = 60000);

  usbapi::SimBackend& Bus() { return bus_; }
  std::string ProgramDir() const { return programDir_; }
  std::string SettingFile() const { return programDir_ + "Setting.ini"; }
  std::string KeyFile() const { return config_.Path() + "/parvo/spc.key"; }

 private:
  testsupport::TempDir folder_;
  testsupport::TempDir config_;
  std::string programDir_;
  std::string port_;
  bool libraryFinder_ = false;
  testsupport::ScopedAppDir appDir_{programDir_};
  testsupport::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.Path()};
  usbapi::SimBackend bus_;
  usbapi::ScopedBackend useBus_{bus_};
  std::unique_ptr<vantorel::CVantorelDlg> dialog_;
};

}  // namespace vantoreltest
