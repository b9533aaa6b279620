// The application object of Parvo: start-up and shutdown. One running
// instance only; a config.ini whose integrity line does not match ends the
// start; SOFTWARETYPE 3 hands the whole program to the update wizard,
// anything else opens the main window maximised.
#pragma once

#include <memory>

#include "platform/instancelock.h"
#include "platform/wintypes.h"

class CMainFrame;

class CParvoApp {
 public:
  CParvoApp();
  ~CParvoApp();
  CParvoApp(const CParvoApp&) = delete;
  CParvoApp& operator=(const CParvoApp&) = delete;

  // TRUE: run the message loop; FALSE: end the program.
  BOOL InitInstance();
  // After the message loop: the main window goes (with its pages and their
  // workers), then the lock.
  int ExitInstance(int code);

  bool CheckSingleInstance();
  bool CheckConfigFile();
  bool RunUpdateWizard();
  bool IsUpdateWizardMode();
  void ShowUpdateWizard();

  CMainFrame* MainFrame() const { return frame_.get(); }

 private:
  plat::InstanceLock instance_;
  std::unique_ptr<CMainFrame> frame_;
};
