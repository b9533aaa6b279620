/*
 * The main window hosts CParvoView and asks for confirmation before closing. A device watcher
 * forwards device-change events to OnDeviceChange, which may call ChangeCDROM2Port in Tessan.dll.
 */
#include "app/mainframe.h"

#include <QCloseEvent>

#include "app/icons.h"
#include "app/msgbox.h"
#include "app/parvoview.h"
#include "app/uitext.h"
#include "engine/common/savedlcount.h"
#include "platform/dynlib.h"

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), view_(new CParvoView(this)), devices_([this](DWORD event) { OnDeviceChange(event); }) {
  setWindowTitle(QString("%1 %2").arg(ResText(129), ResText(130)));
  setWindowIcon(ProgramIcon());
  setCentralWidget(view_);
  // The view's initial update runs once, here in the constructor.
  view_->OnInitialUpdate();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::closeEvent(QCloseEvent* e) {
  // Only OK closes the window, after the view has stopped its workers; Cancel or dismissing the
  // box keeps it open.
  const auto answer = AppMessageBox(this, ResText(210), ResText(129), QMessageBox::Information,
                                    QMessageBox::Ok | QMessageBox::Cancel);
  if (answer != QMessageBox::Ok) {
    e->ignore();
    return;
  }
  view_->OnDestroy();  // every page stops its workers
  e->accept();
}

LPARAM CMainFrame::OnDeviceChange(WPARAM event) {
  // Nothing is done unless the saved download count is positive, and only for these three event
  // kinds.
  if (GetSaveDownloadCount() <= 0) return 0;
  if (event != DBT_DEVNODES_CHANGED && event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return 0;
  // The library is loaded for each event and freed afterwards; a missing library or export makes
  // the call do nothing and still return 0.
  HMODULE lib = plat::LoadAppLibrary("Tessan.dll");
  if (!lib) return 0;
  using ChangeCDROM2PortFn = void (*)();
  if (auto change = reinterpret_cast<ChangeCDROM2PortFn>(plat::GetProcAddress(lib, "ChangeCDROM2Port"))) change();
  plat::FreeLibrary(lib);
  return 0;
}
