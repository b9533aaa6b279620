#include "app/parvoapp.h"

#include <QScreen>

#include "app/commondlg.h"
#include "app/listctrlex.h"
#include "app/mainframe.h"
#include "app/msgbox.h"
#include "app/uitext.h"
#include "engine/common/appfolder.h"
#include "engine/common/configcode.h"
#include "engine/common/configkeys.h"
#include "engine/common/inifile.h"
#include "engine/common/workermessages.h"

CParvoApp::CParvoApp() {
  // The list's click message is registered before any window exists.
  (void)WM_LISTCTRL_BUTTON_CLICK;
}

CParvoApp::~CParvoApp() { ExitInstance(0); }

BOOL CParvoApp::InitInstance() {
  InstallNoticeSink();
  if (!CheckSingleInstance()) return FALSE;
  if (!CheckConfigFile()) return FALSE;
  if (RunUpdateWizard()) return FALSE;
  frame_ = std::make_unique<CMainFrame>();
  // A window system that does not maximise (an X server without a window
  // manager) shows the frame at its normal geometry: the screen's available
  // area, so the pages are not cut off.
  if (QScreen* screen = frame_->screen()) frame_->setGeometry(screen->availableGeometry());
  frame_->showMaximized();
  return TRUE;
}

int CParvoApp::ExitInstance(int code) {
  frame_.reset();
  RemoveNoticeSink();
  return code;
}

bool CParvoApp::CheckSingleInstance() {
  switch (instance_.Acquire("Parvo")) {
    case plat::InstanceLock::Result::Acquired: return true;
    case plat::InstanceLock::Result::Failed: return false;
    case plat::InstanceLock::Result::HeldElsewhere: break;
  }
  AppMessageBox(nullptr, ResText(212));
  return false;
}

bool CParvoApp::CheckConfigFile() {
  if (CheckConfigFileCode(GetAppDir() + "config.ini")) return true;
  AppMessageBox(nullptr, ResText(209));
  return false;
}

bool CParvoApp::IsUpdateWizardMode() {
  CIniFile ini(GetAppDir() + "config.ini");
  return ini.ReadInt(cfg::kSoftwareType) == 3;
}

bool CParvoApp::RunUpdateWizard() {
  if (!IsUpdateWizardMode()) return false;
  ShowUpdateWizard();
  return true;
}

void CParvoApp::ShowUpdateWizard() {
  CCommonDlg wizard(nullptr);
  wizard.DoModal();
}
