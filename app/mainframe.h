// The main window: no menu, tool bar or status bar; one view. It asks before
// closing, and while saved-image downloads run it has phones that show up as
// CD-ROM drives switched back to ports when the device set changes.
#pragma once

#include <QMainWindow>

#include "platform/wintypes.h"

class CParvoView;

// Device events of the device-change notification.
constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;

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
};
