// CVantorelDlg: the main dialog. One tab, "Download", holds the download
// page. Enter and Escape close nothing; a close request asks first, and while
// an operation runs it saves the settings and ends the program at once,
// leaving the page and the operation to the running thread.
#pragma once

#include <QDialog>
#include <QIcon>
#include <functional>

class QTabWidget;

namespace vantorel {

class CArm11Dlg;

class CVantorelDlg : public QDialog {
 public:
  static constexpr int IDD = 130;

  explicit CVantorelDlg(QWidget* parent = nullptr);
  // Deletes the page (which saves the settings).
  ~CVantorelDlg() override;

  CArm11Dlg* Page() const { return page_; }
  QTabWidget* Tabs() const { return tabs_; }

  // How the program ends at once while an operation runs; tests replace it.
  void SetExitNow(std::function<void()> exitNow) { exitNow_ = std::move(exitNow); }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void OnInitDialog();

  QIcon icon_;
  QTabWidget* tabs_ = nullptr;
  CArm11Dlg* page_ = nullptr;
  std::function<void()> exitNow_;
};

// The program's icon.
QIcon VantorelIcon();

}  // namespace vantorel
