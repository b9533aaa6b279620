// The main window: no menu, tool bar or status bar; one view. It asks before
// closing, and while saved-image downloads run it has phones that show up as
// CD-ROM drives switched back to ports when the device set changes.
#pragma once

#include <QMainWindow>
#include <memory>

#include "app/devicewatch.h"

class CParvoView;

class CMainFrame : public QMainWindow {
 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  CParvoView* View() const { return view_; }
  // A device arrived, went or the device set changed.
  LPARAM OnDeviceChange(WPARAM event);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  CParvoView* view_;
  CDeviceWatch devices_;
};
