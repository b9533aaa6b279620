/*
 * Runs a download page's list, with one row and one worker for each download port that
 * RefreshPorts finds. WindowProc routes each worker's posted message to the row whose port column
 * matches, and the row's cells are painted from it. Rows are flagged as running between their
 * worker's START and END messages, and SetBusy disables Start all and Refresh while any row runs.
 * Row clicks and Start all pass the page's virtual checks before StartOrStopRow stops a running
 * worker or hands the row to the subclass's StartRow. The SPC helpers keep the switch and its edit
 * in step with the backup and erase checks, using UpdateData to move values between controls and
 * members.
 */
#include "app/downloadpagebase.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "app/listctrlex.h"
#include "app/msgbox.h"
#include "app/pagecontrols.h"
#include "app/uitext.h"
#include "engine/common/appfolder.h"
#include "engine/common/configcode.h"
#include "engine/common/inifile.h"
#include "engine/common/workermessages.h"
#include "engine/devices/downloadportenumer.h"
#include "platform/text.h"
#include "platform/timing.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct ColumnInfo {
  int title;
  int width;
};
// Each column's title text id and width, in ListColumn order, so entry c describes column c; the
// array must keep kColumnCount entries in the enum's order.
constexpr ColumnInfo kColumns[kColumnCount] = {{148, 105}, {149, 70}, {150, 120}, {151, 340},
                                               {252, 140}, {153, 90}, {152, 105}};

}  // namespace

// The same text 156 fills cells nothing has been reported for (RefreshPorts, ResetRow, OnNoPhone),
// so an empty worker value looks the same as no value.
QString CDownloadPageBase::TextOrUnknown(const std::string& text) {
  return text.empty() ? ResText(156) : QString::fromStdString(plat::DecodeText(text));
}

// The mailbox exists before any worker is made, so the first RefreshPorts has one to close and
// replace.
CDownloadPageBase::CDownloadPageBase(QWidget* parent)
    : CPageDialog(parent),
      listFont_("Arial", 20),
      cellFont_("Arial", 12, QFont::Bold),
      ini_(std::make_unique<CIniFile>(GetAppDir() + "config.ini")),
      workerBox_(CreateMailbox()) {
  ApplyPageColours();
}

// Each worker gets up to one second to end before it is told to stop and let go.
CDownloadPageBase::~CDownloadPageBase() { StopAllThreads(); }

// rows_ is filled together with the list in RefreshPorts, and a port whose list row cannot be
// inserted gets no worker, so an index past rows_ yields null.
std::shared_ptr<CDownloadThread> CDownloadPageBase::Worker(int row) const {
  if (row < 0 || row >= WorkerCount()) return nullptr;
  return rows_[static_cast<size_t>(row)].worker;
}

bool CDownloadPageBase::RowRunning(int row) const {
  return row >= 0 && row < WorkerCount() && rows_[static_cast<size_t>(row)].running;
}

// Counts the rows between START and END; OnThreadEnd lifts the busy state only when this reaches
// zero.
int CDownloadPageBase::RunningCount() const {
  int n = 0;
  for (const Row& r : rows_) n += r.running ? 1 : 0;
  return n;
}

// The column titles and widths come from kColumns, then the first port scan fills the rows.
void CDownloadPageBase::InitList() {
  list_->setFont(listFont_);
  for (int c = 0; c < kColumnCount; ++c) list_->InsertColumn(c, ResText(kColumns[c].title), kColumns[c].width);
  RefreshPorts();
}

// The order matters: rows are emptied and old workers stopped before the mailbox is swapped, and
// the new mailbox exists before CreateWorker hands it to each new worker.
void CDownloadPageBase::RefreshPorts() {
  list_->DeleteAllItems();
  StopAllThreads();
  // Whatever the old workers still post goes nowhere.
  CloseMailbox(workerBox_);
  workerBox_ = CreateMailbox();

  CDownloadPortEnumer ports;
  ports.Enumerate();
  // Each port gets a row with an enabled button (text 156 is not used there, the caption is 146),
  // its port name, empty progress at 0 and text 156 in every column from status on.
  for (int i = 0; i < ports.GetCount(); ++i) {
    const DownloadPort& port = ports.GetAt(i);
    const int row = list_->InsertItem(i, QString());
    if (row < 0) continue;
    list_->SetItemButton(row, kColButton, ResText(146), true);
    list_->SetItemText(row, kColPort, QString::fromStdString(port.name));
    list_->SetItemProgress(row, kColProgress, true, QString(), 0);
    list_->SetItemColor(row, kColProgress, kWhite, GetSysColor(COLOR_HIGHLIGHT));
    for (int c = kColStatus; c < kColumnCount; ++c) list_->SetItemText(row, c, ResText(156));
    for (int c = 0; c < kColumnCount; ++c) list_->SetItemFont(row, c, &cellFont_);
    // The worker is appended in the same order as the rows, keeping rows_ index-aligned with the
    // list.
    rows_.push_back({CreateWorker(port.name, port.type, workerBox_), false});
  }
  // A fresh list has no running rows, so Start all and Refresh are enabled again.
  SetBusy(false);
}

void CDownloadPageBase::StopAllThreads() {
  // Threads are never killed: a worker whose thread has not ended in time is
  // told to stop and let go. Its thread holds a share of it until its run
  // returns, and what it posts meanwhile is dropped.
  for (Row& r : rows_)
    if (r.worker && r.worker->Wait(1000) != WAIT_OBJECT_0) r.worker->Stop();
  // After clearing, Worker() returns null for every row until RefreshPorts adds new workers, so
  // messages and clicks for old rows are ignored.
  rows_.clear();
}

// A port number maps to a row by its port text; for example 7 matches the row reading "COM7". The
// result is -1 when no row matches, which Worker() turns into null.
int CDownloadPageBase::FindRowByPort(int portNumber) const {
  const QString name = QString("COM%1").arg(portNumber);
  for (int row = 0; row < list_->GetItemCount(); ++row)
    if (list_->GetItemText(row, kColPort) == name) return row;
  return -1;
}

// Returns a row's progress, status and ESN-to-product cells to their look after a refresh; the
// button and port cells are left as they are.
void CDownloadPageBase::ResetRow(int row) {
  list_->SetItemProgress(row, kColProgress, true, QString(), 0);
  list_->SetItemFont(row, kColProgress, &cellFont_);
  list_->SetItemColor(row, kColProgress, kWhite, GetSysColor(COLOR_HIGHLIGHT));
  list_->SetItemText(row, kColStatus, ResText(156));
  list_->SetItemFont(row, kColStatus, &cellFont_);
  list_->SetItemColor(row, kColStatus, kWhite, kBlack);
  for (int c = kColEsn; c < kColumnCount; ++c) list_->SetItemText(row, c, ResText(156));
}

void CDownloadPageBase::OnListButtonClick(int row) {
  // A row without a worker is ignored. CheckRowStart runs before either a start or a stop.
  if (!Worker(row) || row >= list_->GetItemCount()) return;
  if (CheckRowStart()) StartOrStopRow(row);
}

void CDownloadPageBase::StartOrStopRow(int row) {
  std::shared_ptr<CDownloadThread> worker = Worker(row);
  if (!worker || row >= list_->GetItemCount()) return;
  if (worker->IsRunning()) {
    // The running flag stays set, and the button stays disabled, until the worker's END reaches
    // OnThreadEnd.
    worker->Stop();
    list_->SetItemButton(row, kColButton, ResText(146), false);
    return;  // the worker posts END once it has ended
  }
  StartRow(row);
}

// CheckStartAll runs once; then each row goes through StartAllRow. By default that is a row click,
// so CheckRowStart runs per row and an already running row is stopped.
void CDownloadPageBase::OnStartAll() {
  if (!CheckStartAll()) return;
  for (int row = 0; row < list_->GetItemCount(); ++row) StartAllRow(row);
}

void CDownloadPageBase::WindowProc(const plat::Message& msg) {
  // Button clicks carry the row index in wParam; every other message carries the posting worker's
  // COM number instead.
  if (msg.id == WM_LISTCTRL_BUTTON_CLICK) {
    if (HasWindow()) OnListButtonClick(static_cast<int>(msg.wParam));
    return;
  }
  // A wParam beyond INT32_MAX cannot be a port number, and the cast to int below would not keep
  // it.
  if (!HasWindow() || msg.wParam > static_cast<WPARAM>(INT32_MAX)) return;
  const int row = FindRowByPort(static_cast<int>(msg.wParam));
  std::shared_ptr<CDownloadThread> worker = Worker(row);
  // Only the row's own worker speaks for the row.
  if (!worker || msg.sender != reinterpret_cast<std::uintptr_t>(worker.get())) return;

  const UINT id = msg.id;
  // Ids not listed here are ignored.
  if (id == WM_DETECTTHREAD_FOUNDPHONE) OnFoundPhone(row);
  else if (id == WM_DETECTTHREAD_NOPHONE) OnNoPhone(row);
  else if (id == WM_DOWNLOADTHREAD_GETESNMEID) OnGetEsnMeid(row);
  else if (id == WM_DETECTTHREAD_GETVERSION) OnGetVersion(row);
  else if (id == WM_DETECTTHREAD_GETTYPE) OnGetType(row);
  else if (id == WM_DOWNLOADTHREAD_START) OnThreadStart(row);
  else if (id == WM_DOWNLOADTHREAD_END) OnThreadEnd(row);
  else if (id == WM_DOWNLOADTHREAD_PROGRESS) OnProgress(row, static_cast<int>(msg.lParam));
  else if (id == WM_DOWNLOADTHREAD_STATUS) OnStatus(row);
  else if (id == WM_DOWNLOADTHREAD_ERROR) OnError(row);
  else if (id == WM_DOWNLOADTHREAD_SUCCESS) OnSuccess(row);
  else if (id == WM_DOWNLOADTHREAD_MEITNOTSUP) OnMeidNotSupported(row);
  else if (id == WM_DOWNLOADTHREAD_WAIT) OnWait(row);
  else if (id == WM_DOWNLOADTHREAD_CONTINUE) OnContinue(row);
  else if (id == WM_DOWNLOADTHREAD_GETFLASHTYPE) OnGetFlashType(row);
}

void CDownloadPageBase::OnFoundPhone(int row) { list_->SetItemText(row, kColStatus, ResText(157)); }

void CDownloadPageBase::OnNoPhone(int row) {
  list_->SetItemText(row, kColStatus, ResText(188));
  list_->SetItemColor(row, kColStatus, kWhite, kColourError);
  list_->SetItemColor(row, kColProgress, kWhite, kColourError);
  for (int c = kColEsn; c < kColumnCount; ++c) list_->SetItemText(row, c, ResText(156));
}

// These handlers read the worker's value at the moment the message arrives; Worker(row) is
// non-null because WindowProc checked it.
void CDownloadPageBase::OnGetEsnMeid(int row) { list_->SetItemText(row, kColEsn, TextOrUnknown(Worker(row)->GetESNMEID())); }

void CDownloadPageBase::OnGetVersion(int row) {
  list_->SetItemText(row, kColVersion, TextOrUnknown(Worker(row)->GetSWVersion()));
}

void CDownloadPageBase::OnGetType(int row) {
  list_->SetItemText(row, kColProduct, TextOrUnknown(Worker(row)->GetProductName()));
}

// START marks the row running, disables its button and makes the page busy.
void CDownloadPageBase::OnThreadStart(int row) {
  rows_[static_cast<size_t>(row)].running = true;
  list_->SetItemButton(row, kColButton, ResText(146), false);
  SetBusy(true);
}

// END frees the button; the page stays busy while any other row still runs.
void CDownloadPageBase::OnThreadEnd(int row) {
  rows_[static_cast<size_t>(row)].running = false;
  list_->SetItemButton(row, kColButton, ResText(146), true);
  if (RunningCount() == 0) SetBusy(false);
}

void CDownloadPageBase::OnProgress(int row, int percent) {
  list_->SetItemProgress(row, kColProgress, true, QString(), percent);
}

void CDownloadPageBase::OnStatus(int row) {
  list_->SetItemText(row, kColStatus, QString::fromStdString(plat::DecodeText(Worker(row)->GetStatusText())));
}

// Whether the button is freed now or only at END is the page's choice; the status shows the
// worker's own text in the error colour.
void CDownloadPageBase::OnError(int row) {
  if (StartableAfterError()) list_->SetItemButton(row, kColButton, ResText(146), true);
  OnStatus(row);
  list_->SetItemColor(row, kColStatus, kWhite, kColourError);
  list_->SetItemColor(row, kColProgress, kWhite, kColourError);
}

// Shared by success and MEID-not-supported: the chosen text, success colours, progress forced to
// 100, and a 500 Hz beep lasting 500 ms.
void CDownloadPageBase::Succeeded(int row, int textId) {
  list_->SetItemText(row, kColStatus, ResText(textId));
  list_->SetItemColor(row, kColStatus, kWhite, kColourSuccess);
  list_->SetItemProgress(row, kColProgress, true, QString(), 100);
  list_->SetItemColor(row, kColProgress, kWhite, kColourSuccess);
  Beep(500, 500);
}

void CDownloadPageBase::OnSuccess(int row) { Succeeded(row, 189); }

void CDownloadPageBase::OnMeidNotSupported(int row) { Succeeded(row, 253); }

// WAIT and CONTINUE both show caption 147 on a disabled button.
void CDownloadPageBase::OnWait(int row) { list_->SetItemButton(row, kColButton, ResText(147), false); }

void CDownloadPageBase::OnContinue(int row) { OnWait(row); }

// Either button may not exist yet; only the existing ones change.
void CDownloadPageBase::SetBusy(bool busy) {
  if (startAll_) startAll_->setEnabled(!busy);
  if (refresh_) refresh_->setEnabled(!busy);
}

// Settings are saved while the controls still exist. Workers are told to stop without waiting, get
// 100 ms, and then the mailbox is closed so later posts are dropped. rows_ is kept until the
// destructor's StopAllThreads.
void CDownloadPageBase::OnDestroy() {
  SaveOnDestroy();
  for (Row& r : rows_)
    if (r.worker) r.worker->Stop();
  plat::Sleep(100);
  CloseMailbox(workerBox_);
  if (list_) list_->DeleteAllItems();
}

void CDownloadPageBase::resizeEvent(QResizeEvent* e) {
  CPageDialog::resizeEvent(e);
  ResizeList();
}

// The list keeps its left and top edges. For a page 600 pixels high, the bottom is 591 (QRect's
// bottom is inclusive), which leaves pixel rows 592 to 599 as an 8-pixel margin.
void CDownloadPageBase::ResizeList() {
  if (!list_) return;
  QRect r = list_->geometry();
  r.setWidth(width() - ListWidthMargin());
  r.setBottom(height() - 8 - 1);
  list_->setGeometry(r);
}

void CDownloadPageBase::ApplyPageColours() {
  QPalette pal = palette();
  // Auto-fill is needed for the Window colour to be painted behind the page.
  pal.setColor(QPalette::Window, ToQColor(kPageColour));
  pal.setColor(QPalette::Button, ToQColor(kPageColour));
  setPalette(pal);
  setAutoFillBackground(true);
}

void CDownloadPageBase::HideForSimpleMode() {
  // Only direct children are looked at; non-widget children fail the cast and are skipped.
  for (QObject* child : children()) {
    auto* w = dynamic_cast<QWidget*>(child);
    if (w && w != list_ && w != refresh_) w->hide();
  }
}

// refresh_ and list_ must exist. With Refresh at y 1 and h high, the list starts at h+5, leaving a
// 4-pixel gap.
void CDownloadPageBase::LayoutSimpleMode() {
  refresh_->move(1, 1);
  list_->move(1, refresh_->height() + 5);
}

void CDownloadPageBase::CreateSpcControls(const QRect& group, const QRect& edit, const QRect& spcSwitch) {
  spcGroup_ = new QGroupBox("SPC", this);
  Place(spcGroup_, group);
  spcEdit_ = new QLineEdit(this);
  spcEdit_->setMaxLength(6);
  spcEdit_->setEnabled(false);
  Place(spcEdit_, edit);
  spcSwitch_ = new QCheckBox(this);
  spcSwitch_->setEnabled(false);
  Place(spcSwitch_, spcSwitch);
  // clicked fires only on user clicks, not when the check state is set from code, so UpdateData
  // does not trigger OnSpcSwitch.
  connect(spcSwitch_, &QCheckBox::clicked, this, [this] { OnSpcSwitch(); });
}

void CDownloadPageBase::OnSpcSwitch() {
  // 1 turns into 0 and any other value into 1. The edit is emptied on every turn, so a typed code
  // is lost when the switch goes off.
  m_spcSwitch = m_spcSwitch == 1 ? 0 : 1;
  spcEdit_->setEnabled(m_spcSwitch);
  spcEdit_->clear();
}

void CDownloadPageBase::WithdrawSpc(bool readFirst) {
  // Reading first keeps the other controls' current choices, which UpdateData(false) would
  // otherwise overwrite with older member values.
  if (readFirst) UpdateData(true);
  spcSwitch_->setEnabled(false);
  spcEdit_->setEnabled(false);
  m_spcSwitch = 0;
  UpdateData(false);
}

void CDownloadPageBase::FollowBackupChecks(bool offer, bool anyBackup, bool readFirst) {
  // When offer is false but a backup option remains, nothing changes.
  if (offer) spcSwitch_->setEnabled(true);
  else if (!anyBackup) WithdrawSpc(readFirst);
}

void CDownloadPageBase::FollowEraseCheck(bool erase, bool anyBackup, bool readFirst) {
  // When the erase is cleared and no backup option is set, nothing changes.
  if (erase) {
    WithdrawSpc(readFirst);
  } else if (anyBackup) {
    spcSwitch_->setEnabled(true);
    spcEdit_->setEnabled(true);
  }
}

void CDownloadPageBase::Warn(int textId) { AppMessageBox(this, ResText(textId)); }

void CDownloadPageBase::PrepareStartButtons() {
  startAll_->setFont(cellFont_);
  refresh_->setFont(cellFont_);
  startAll_->setEnabled(true);
  refresh_->setEnabled(true);
}

// Uses the same config.ini path that the constructor opens.
bool CDownloadPageBase::ConfigFileIntact() { return CheckConfigFileCode(GetAppDir() + "config.ini"); }
