/*
 * Runs the main dialog for tests inside temporary program and configuration folders that the
 * Window members set up, with the simulated USB bus in force. Open builds and shows a new dialog,
 * and Destroy deletes it, which saves the settings. The control helpers look up a page control by
 * dialog id and cast it to the wanted widget type. LogLines copies the page's colour log, and
 * Framed builds the log an operation is expected to write.
 */
#include "dualtool/tests/window.h"

#include <QApplication>
#include <QElapsedTimer>

#include "dualtool/colorlistbox.h"

namespace vantoreltest {

void PrintTo(const LogLine& l, std::ostream* os) {
  *os << "{\"" << l.text.toStdString() << "\", " << std::hex << l.color << std::dec << "}";
}

// A success ends with a green result line and a blank green line, a failure with red ones; tests
// compare text and colour of every line.
Log Framed(const Log& inner, bool success) {
  Log out{{"--------Operation Begin--------", kBlack}};
  out.insert(out.end(), inner.begin(), inner.end());
  out.push_back({"--------Operation End--------", kBlack});
  if (success) {
    out.push_back({"The result is : SUUCESS!", kGreen});
    out.push_back({"", kGreen});
  } else {
    out.push_back({"The result is : FAIL!", kRed});
    out.push_back({"", kRed});
  }
  return out;
}

namespace {

std::string WithSeparator(std::string dir) {
  // Adds a separator only when it is missing, so SettingFile can append the file name directly.
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

Window::Window(const std::string& programDir)
    : programDir_(WithSeparator(programDir.empty() ? folder_.Path() : programDir)) {}

Window::~Window() { dialog_.reset(); }

void Window::Open() {
  dialog_ = std::make_unique<vantorel::CVantorelDlg>();
  // The lambda captures this, so the search returns whatever SetPort last set at the time it runs.
  if (!libraryFinder_) dialog_->Page()->SetPortFinder([this] { return port_; });
  dialog_->show();
}

void Window::Destroy() { dialog_.reset(); }

// dynamic_cast gives null when the id names a control of another kind.
QCheckBox* Window::Check(int id) { return dynamic_cast<QCheckBox*>(Page().GetDlgItem(id)); }
QLineEdit* Window::Edit(int id) { return dynamic_cast<QLineEdit*>(Page().GetDlgItem(id)); }
QPushButton* Window::Button(int id) { return dynamic_cast<QPushButton*>(Page().GetDlgItem(id)); }

void Window::Click(int id) { dynamic_cast<QAbstractButton*>(Page().GetDlgItem(id))->click(); }

void Window::Type(int id, const QString& text) { Edit(id)->setText(text); }

Log Window::LogLines() {
  Log out;
  const vantorel::CColorListBox& log = Page().Log();
  for (int i = 0; i < log.GetCount(); ++i) out.push_back({log.GetText(i), log.GetItemData(i)});
  return out;
}

bool Window::WaitIdle(int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < timeoutMs) {
    // Events are handled in slices of at most 10 ms, so the time-out is checked between slices.
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!Page().IsBusy()) {
      // One more full pass handles what was posted as the page went idle.
      QApplication::processEvents();
      return true;
    }
  }
  return false;
}

}  // namespace vantoreltest
