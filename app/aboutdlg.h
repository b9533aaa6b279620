// The about box, reached through the view's context menu.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  QLabel* VersionText() const { return version_; }  // static 1091

 private:
  QLabel* version_;
};
