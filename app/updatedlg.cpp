/*
 * Runs one download from the update page. Begin calls CreateWorker, which stops any earlier
 * worker, takes the first port the enumerator lists and makes a worker, either through the factory
 * or as a CNormalDlThread. StartDownload then reads config.ini into params_ and nv_, disables both
 * buttons and starts the worker. Posts from the worker reach WindowProc, which keeps only those
 * sent by the current worker and turns them into bar progress or a call to Complete or Fail.
 * running_ gates Begin, concluded_ lets only a run's first outcome be shown, and StopWorker runs
 * on destruction and on destroy.
 */
#include "app/updatedlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/buttonst.h"
#include "app/commondlg.h"
#include "app/completedlg.h"
#include "app/qtcommon/dlu.h"
#include "app/skinbox.h"
#include "app/uitext.h"
#include "app/wizardpieces.h"
#include "engine/common/appfolder.h"
#include "engine/common/configkeys.h"
#include "engine/common/inifile.h"
#include "engine/common/workermessages.h"
#include "engine/devices/devicemonitor.h"
#include "engine/devices/downloadportenumer.h"
#include "engine/worker/normaldlthread.h"
#include "platform/text.h"

CUpdateDlg::CUpdateDlg(QWidget* parent) : CMyDialog(1099, parent) {}

CUpdateDlg::~CUpdateDlg() { StopWorker(); }

void CUpdateDlg::InitTransparentControls() {
  for (int id : {1029, 1028}) controls_.AddTransparent(id);
}

void CUpdateDlg::CreateControls() {
  controls_.AddStatic(this, 1029, 118, 40, 179, 8);
  // Stays hidden until StartDownload swaps it in for 1029.
  controls_.AddStatic(this, 1028, 117, 84, 179, 8)->hide();
  auto* bar = new QProgressBar(this);
  // The range matches the percent values that OnProgress passes in.
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  bar->setGeometry(DluRect(113, 102, 186, 14));
  controls_.Add(1106, bar);
  controls_.AddButton(this, 1103, 166, 193, 61, 19);
  controls_.AddButton(this, 1083, 238, 193, 61, 19);
  connect(BeginButton(), &QPushButton::clicked, this, [this] { OnBegin(); });
  connect(CancelButton(), &QPushButton::clicked, this, [this] { OnExitWizard(); });
}

bool CUpdateDlg::OnInitDialog() {
  CMyDialog::OnInitDialog();
  SetButton(controls_, 1103, 158, 514);
  SetButton(controls_, 1083, 157, 516);
  UpdateStartButton();
  controls_.SetText(1029, ResText(506));
  controls_.SetText(1028, ResText(507));
  return true;
}

void CUpdateDlg::UpdateButtons() { TakeUpBackground(controls_, {1103, 1083}, Background()); }

CButtonST* CUpdateDlg::BeginButton() const { return Button(controls_, 1103); }
CButtonST* CUpdateDlg::CancelButton() const { return Button(controls_, 1083); }
QProgressBar* CUpdateDlg::ProgressBar() const { return dynamic_cast<QProgressBar*>(GetDlgItem(1106)); }

LPARAM CUpdateDlg::OnDeviceChange(WPARAM event) {
  // Any other event returns 0 and leaves the button as it is.
  if (event != DBT_DEVNODES_CHANGED && event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return 0;
  UpdateStartButton();
  return 1;
}

void CUpdateDlg::UpdateStartButton() {
  bool any = false;
  // No ports are enumerated during a run, so Begin stays disabled.
  if (!running_) {
    CDownloadPortEnumer ports;
    ports.Enumerate();
    any = ports.GetCount() > 0;
  }
  BeginButton()->setEnabled(!running_ && any);
}

void CUpdateDlg::OnBegin() {
  if (CreateWorker()) StartDownload();
}

bool CUpdateDlg::CreateWorker() {
  // Replacing the worker also changes the sender that WindowProc accepts, so posts from the old
  // worker are dropped.
  StopWorker();
  CDownloadPortEnumer ports;
  ports.Enumerate();
  if (ports.GetCount() == 0) return false;
  const DownloadPort& first = ports.GetAt(0);
  workerBox_ = CreateMailbox();
  worker_ = factory_ ? factory_(first.name, first.type, workerBox_)
                     : std::make_shared<CNormalDlThread>(first.name, first.type, workerBox_);
  // Reset for each new worker so that the new run's outcome can be shown.
  concluded_ = false;
  return worker_ != nullptr;
}

void CUpdateDlg::StartDownload() {
  if (!worker_) return;
  running_ = true;
  // Nothing on this page enables either button again.
  CancelButton()->setEnabled(false);
  BeginButton()->setEnabled(false);
  GetDlgItem(1029)->hide();
  GetDlgItem(1028)->show();
  // config.ini is read at each start, so edits made between runs take effect.
  ReadConfig();
  worker_->SetParams(params_);
  worker_->SetNVOptions(nv_);
  worker_->Start();
  worker_->SetPriority(THREAD_PRIORITY_NORMAL);
}

int CUpdateDlg::BaudRateFromIndex(int index) {
  switch (index) {
    case 0: return 460800;
    case 2: return 230400;
    case 3: return 38400;
    // A missing BAUDRATE key reads as 0 in ReadConfig and so gives 460800; index 1 falls to
    // 115200.
    default: return 115200;
  }
}

void CUpdateDlg::ReadConfig() {
  CIniFile ini(GetAppDir() + "config.ini");
  // Every integer key defaults to 0 here.
  const auto Int = [&ini](const cfg::IntKey& k) { return ini.ReadInt(k.section, k.key, 0); };
  // Both are reset so that values from an earlier run do not carry over.
  params_ = DownloadParam();
  nv_ = NvParam();
  params_.eraseEFS = Int(cfg::kEraseEfs);
  params_.eraseISO = Int(cfg::kEraseIso);
  nv_.backupESN = Int(cfg::kBackupEsn);
  nv_.backupRF = Int(cfg::kBackupRf);
  nv_.backupORVONV = Int(cfg::kBackupOrvoNv);
  if (Int(cfg::kPages) == 2) {
    params_.dlType = "MULTI";
    // With MULDIR set to X, mulPath becomes the app directory followed by Mul/X/.
    params_.mulPath = GetAppDir() + "Mul/" + ini.ReadString(cfg::kMulDir) + "/";
  }
  params_.baud = BaudRateFromIndex(Int(cfg::kBaudRate));
  params_.NEWBOOT = Int(cfg::kNewBoot);
  nv_.SPC = DefaultSPC();
}

void CUpdateDlg::StopWorker() {
  // Cleared even when there is no worker, so UpdateStartButton can enable Begin again.
  running_ = false;
  if (!worker_) return;
  // Threads are never killed: a worker that has not ended within the second
  // is told to stop and let go; its thread keeps it alive until it returns,
  // and what it posts meanwhile is dropped.
  if (worker_->Wait(1000) != WAIT_OBJECT_0) worker_->Stop();
  worker_.reset();
  CloseMailbox(workerBox_);
  workerBox_.reset();
}

void CUpdateDlg::OnDestroy() { StopWorker(); }

void CUpdateDlg::WindowProc(const plat::Message& msg) {
  // The sender is compared as a pointer value against the current worker.
  if (!HasWindow() || !worker_ || msg.sender != reinterpret_cast<std::uintptr_t>(worker_.get())) return;
  const UINT id = msg.id;
  if (id == WM_DOWNLOADTHREAD_PROGRESS) OnProgress(static_cast<int>(msg.lParam));
  else if (id == WM_DOWNLOADTHREAD_ERROR) OnError();
  else if (id == WM_DETECTTHREAD_NOPHONE) OnNoPhone();
  else if (id == WM_DOWNLOADTHREAD_SUCCESS) OnSuccess();
  else if (id == WM_DOWNLOADTHREAD_MEITNOTSUP) OnMeidNotSupported();
  else if (id == WM_DOWNLOADTHREAD_END) OnThreadEnd();
}

void CUpdateDlg::OnProgress(int percent) {
  QProgressBar* bar = ProgressBar();
  // The bar is set only on a change, so valueChanged fires once for each new percent.
  if (bar->value() != percent) bar->setValue(percent);
}

void CUpdateDlg::OnError() { Fail(QString::fromStdString(plat::DecodeText(worker_->GetStatusText()))); }

void CUpdateDlg::OnNoPhone() { Fail(ResText(188)); }

void CUpdateDlg::OnSuccess() { Complete(worker_->GetStatusText()); }

// The run succeeded; the backup's MEID did not suit the phone. The status
// text is not the version here.
void CUpdateDlg::OnMeidNotSupported() { Complete(worker_->GetSWVersion()); }

// A run that ends without telling its outcome (a phone refused before
// flashing) has failed.
void CUpdateDlg::OnThreadEnd() { Fail(QString()); }

void CUpdateDlg::Complete(const std::string& version) {
  if (concluded_) return;
  concluded_ = true;
  auto* host = dynamic_cast<CCommonDlg*>(parentWidget());
  // concluded_ is already set here, so later outcomes are ignored even when there is no page to
  // show.
  if (!NextPage() || !host) return;
  // The version is passed on only when the next page is a completion page with template 1098.
  if (auto* complete = dynamic_cast<CCompleteDlg*>(NextPage()); complete && complete->GetTemplateId() == 1098)
    complete->SetNewVersion(version);
  host->ShowPage(NextPage());
}

void CUpdateDlg::Fail(const QString& text) {
  // One box for a run: its OK ends the program.
  if (concluded_) return;
  concluded_ = true;
  // exec runs a modal loop until the box is answered; in tests BoxWatcher answers it from inside
  // that loop.
  CFailDlg box(text);
  box.exec();
}
