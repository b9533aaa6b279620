/*
 * Builds the download page at dialog-unit positions and keeps its check boxes and edits in step
 * with PageValues through tables of member pointers, enabling controls by the busy flag and the
 * chosen boxes. Begin copies the values into the Arm11 and Arm9 parameter records and runs a
 * COperation on a detached thread. That thread reaches the page through SendMessage and
 * SendLogLine, which run their work on the dialog's own thread and wait for it. Download messages
 * arrive in WindowProc and go into the colour log, where runs of lines with the same prefix are
 * shown only now and then.
 */
#include "dualtool/arm11dlg.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QThread>
#include <thread>

#include "app/qtcommon/dlu.h"
#include "app/qtcommon/filefilter.h"
#include "dualtool/apptext.h"
#include "dualtool/colorlistbox.h"
#include "dualtool/messages.h"
#include "dualtool/operation.h"
#include "dualtool/outputmessage.h"

namespace vantorel {

namespace {

// In a run of messages that merge, one in 50 replaces the shown line: after the first is added,
// merges 1 to 49 only count, and the 50th sets the count back to 0 and is shown.
constexpr int kMergeEvery = 50;

// The check boxes and the members they exchange with.
const struct {
  // UpdateData walks this table in both directions; every id must have a check box in checks_,
  // because at() throws on a missing one.
  int id;
  int PageValues::* member;
} kChecks[] = {
    {1018, &PageValues::choiceApps},     {1022, &PageValues::eraseEFS},      {1023, &PageValues::backupESN},
    {1024, &PageValues::backupRF},       {1025, &PageValues::backupOrvo},    {1027, &PageValues::choiceAmss},
    {1004, &PageValues::choiceBoot},     {1010, &PageValues::choiceSystem},  {1007, &PageValues::choiceUserData},
    {1030, &PageValues::choiceRecovery}, {1033, &PageValues::eraseAmss},     {1013, &PageValues::eraseBoot},
    {1015, &PageValues::eraseSystem},    {1014, &PageValues::eraseUserData}, {1034, &PageValues::eraseRecovery},
};

// The same for the edits, whose values are read and written as QString.
const struct {
  int id;
  QString PageValues::* member;
} kEdits[] = {
    {1020, &PageValues::appPath},    {1026, &PageValues::spc},          {1028, &PageValues::amssPath},
    {1005, &PageValues::bootPath},   {1011, &PageValues::systemPath},   {1008, &PageValues::userDataPath},
    {1031, &PageValues::recoveryPath},
};

// The application-side image rows, top to bottom.
struct ImageRow {
  // The three control ids of a row, its caption, the box that enables the row's edit and Browse
  // button, the path it fills, and the file extension its Browse dialog asks for.
  int check, edit, browse;
  const char* caption;
  int PageValues::* choice;
  QString PageValues::* path;
  const char* extension;
};
const ImageRow kImageRows[] = {
    {1027, 1028, 1029, "AMSS:", &PageValues::choiceAmss, &PageValues::amssPath, "mbn"},
    {1004, 1005, 1006, "BOOT:", &PageValues::choiceBoot, &PageValues::bootPath, "img"},
    {1010, 1011, 1012, "System:", &PageValues::choiceSystem, &PageValues::systemPath, "img"},
    {1007, 1008, 1009, "UserData:", &PageValues::choiceUserData, &PageValues::userDataPath, "img"},
    {1030, 1031, 1032, "Recovery:", &PageValues::choiceRecovery, &PageValues::recoveryPath, "img"},
};

// The partition erase boxes of the group "Erase" of "Arm11", left to right.
const struct {
  int id;
  const char* caption;
} kEraseBoxes[] = {{1033, "AMSS"}, {1013, "BOOT"}, {1015, "System"}, {1014, "UserData"}, {1034, "Recovery"}};

// Controls that follow the APPS box when the page is idle.
const int kModemControls[] = {1020, 1021, 1022, 1023, 1024, 1025, 1026};
// Controls enabled whenever the page is idle.
const int kAlwaysEnabled[] = {1018, 1027, 1004, 1007, 1010, 1030, 1033, 1013, 1015, 1014, 1034, 1016, 1017};

// Takes x, y, width and height in dialog units, which DluRect turns into pixels.
void Place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(DluRect(x, y, width, height)); }

// Position of the first "(" that may start a merged part: -1 when none.
qsizetype MergePoint(const QString& text) { return text.indexOf('('); }

}  // namespace

// Unchecking APPS empties these, so no EFS erase, service code or NV backup is carried into a run
// without the Arm9 part; the folder path is kept.
void ClearModemOptions(PageValues& values) {
  values.eraseEFS = 0;
  values.spc.clear();
  values.backupESN = values.backupRF = values.backupOrvo = 0;
}

// The port finder is stored, not called: PrepareParams calls it at each Begin, so the port name is
// looked up for every run.
CArm11Dlg::CArm11Dlg(QWidget* parent)
    : CPageDialog(parent), portFinder_([] { return COrvoPort().GetPortName(); }) {}

// The page drops its share of the operation first, while a running thread keeps its own. The
// settings are saved before the log target is cleared.
CArm11Dlg::~CArm11Dlg() {
  operation_.reset();
  SaveSettings();
  SetLogPage(nullptr);
}

// The controls must exist before LoadSettings and UpdateData, which reach them through the id
// maps.
bool CArm11Dlg::OnInitDialog() {
  CreateControls();
  LoadSettings();
  UpdateData(false);
  EnableControls();
  SetLogPage(this);
  return true;
}

void CArm11Dlg::CreateControls() {
  setFont(QFont("Arial", 8));
  resize(DluX(367), DluY(309));
  // Group boxes are lowered behind the controls placed over them.
  auto group = [this](const char* caption, int x, int y, int w, int h) {
    auto* g = new QGroupBox(caption, this);
    Place(g, x, y, w, h);
    g->lower();
  };
  // Each helper records its control under its id in controls_; check boxes and edits also go into
  // their own maps.
  auto check = [this](int id, const char* caption, int x, int y, int w) {
    auto* box = new QCheckBox(caption, this);
    Place(box, x, y, w, 10);
    checks_[id] = box;
    controls_[id] = box;
    return box;
  };
  auto edit = [this](int id, int x, int y, int w) {
    auto* e = new QLineEdit(this);
    Place(e, x, y, w, 14);
    edits_[id] = e;
    controls_[id] = e;
    return e;
  };
  auto button = [this](int id, const char* caption, int x, int y, int w, int h) {
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    Place(b, x, y, w, h);
    controls_[id] = b;
    return b;
  };

  group("Arm9", 4, 2, 359, 62);
  connect(check(1018, "APPS:", 10, 15, 42), &QCheckBox::clicked, this, [this] { OnAppsCheck(); });
  edit(1020, 54, 13, 248);
  connect(button(1021, "Browse", 306, 13, 50, 14), &QPushButton::clicked, this, [this] { OnBrowseApps(); });
  group("Erase", 10, 31, 40, 28);
  check(1022, "EFS", 16, 43, 30);
  group("Backup NV", 56, 31, 120, 28);
  check(1023, "ESN", 62, 43, 34);
  check(1024, "RF", 100, 43, 30);
  check(1025, "Orvo", 136, 43, 36);
  group("SPC", 182, 31, 60, 28);
  QLineEdit* spc = edit(1026, 188, 41, 48);
  // The service code is held to at most six digits.
  spc->setMaxLength(6);
  spc->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), spc));

  group("Arm11", 4, 68, 359, 134);
  // Rows start at y = 80 and step 18 units: AMSS at 80, BOOT at 98, System at 116, UserData at 134
  // and Recovery at 152.
  int y = 80;
  for (const ImageRow& row : kImageRows) {
    connect(check(row.check, row.caption, 10, y + 2, 50), &QCheckBox::clicked, this, [this] { OnChoiceCheck(); });
    edit(row.edit, 62, y, 240);
    const QString extension = row.extension;
    // For the extension img the pattern reads file(*.img)|*.img before it is passed to FileFilter.
    const QString filter = FileFilter(QString("file(*.%1)|*.%1").arg(extension));
    // The lambda holds copies of the row and its strings, so it outlives the loop.
    connect(button(row.browse, "Browse", 306, y, 50, 14), &QPushButton::clicked, this,
            [this, row, extension, filter] { OnBrowseImage(row.path, extension, filter); });
    y += 18;
  }
  group("Erase", 10, 170, 286, 28);
  // The erase boxes sit 56 units apart, at x = 16, 72, 128, 184 and 240.
  int x = 16;
  for (const auto& box : kEraseBoxes) {
    check(box.id, box.caption, x, 182, 50);
    x += 56;
  }
  // Cancel is created hidden and has no handler.
  button(1017, "Cancel", 306, 178, 50, 14)->hide();
  connect(button(1016, "Begin", 306, 206, 50, 16), &QPushButton::clicked, this, [this] { OnBegin(); });

  log_ = new CColorListBox(this);
  Place(log_, 4, 226, 359, 80);
  // The log takes id 1019, the one control EnableControls leaves enabled while busy.
  controls_[1019] = log_;
}

// Returns null for an id with no control.
QWidget* CArm11Dlg::GetDlgItem(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

// With save true the widgets are copied into values_, with false the reverse; check boxes store 1
// or 0.
void CArm11Dlg::UpdateData(bool save) {
  for (const auto& c : kChecks) {
    QCheckBox* box = checks_.at(c.id);
    if (save) values_.*c.member = box->isChecked() ? 1 : 0;
    else box->setChecked(values_.*c.member != 0);
  }
  for (const auto& e : kEdits) {
    QLineEdit* edit = edits_.at(e.id);
    if (save) values_.*e.member = edit->text();
    else edit->setText(values_.*e.member);
  }
}

// While busy, everything but the log is off. When idle, the Arm9 controls follow APPS, each image
// row's edit and Browse button follow its box, and the remaining boxes and both buttons are on.
void CArm11Dlg::EnableControls() {
  if (IsBusy()) {
    for (auto& [id, control] : controls_)
      if (id != 1019) control->setEnabled(false);
    return;
  }
  for (int id : kModemControls) controls_.at(id)->setEnabled(values_.choiceApps != 0);
  for (const ImageRow& row : kImageRows) {
    controls_.at(row.edit)->setEnabled(values_.*row.choice != 0);
    controls_.at(row.browse)->setEnabled(values_.*row.choice != 0);
  }
  for (int id : kAlwaysEnabled) controls_.at(id)->setEnabled(true);
}

// Reads the boxes first so choiceApps is current, then writes the cleared options back so the
// boxes show them.
void CArm11Dlg::OnAppsCheck() {
  UpdateData(true);
  if (!values_.choiceApps) ClearModemOptions(values_);
  UpdateData(false);
  EnableControls();
}

void CArm11Dlg::OnChoiceCheck() {
  UpdateData(true);
  EnableControls();
}

// A cancelled dialog gives an empty path and changes nothing. Otherwise the path goes into
// values_, and all widgets are refreshed from values_.
void CArm11Dlg::OnBrowseImage(QString PageValues::* member, const QString& extension, const QString& filter) {
  const QString path = ChooseImageFile(extension, filter);
  if (path.isEmpty()) return;
  values_.*member = path;
  UpdateData(false);
}

// The folder gets a trailing '/' and goes into the edit first; UpdateData(true) then copies it,
// with every other widget, into values_.
void CArm11Dlg::OnBrowseApps() {
  QString folder = ChooseFolder();
  if (folder.isEmpty()) return;
  if (!folder.endsWith('/')) folder += '/';
  edits_.at(1020)->setText(folder);
  UpdateData(true);
}

// Returns empty when the dialog is cancelled or gives no file.
QString CArm11Dlg::ChooseImageFile(const QString& extension, const QString& filter) {
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(extension);
  dialog.setNameFilter(filter);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

QString CArm11Dlg::ChooseFolder() {
  return QFileDialog::getExistingDirectory(this, "Choise path", QString(), QFileDialog::ShowDirsOnly);
}

// busy_ is read and written only under busyLock_.
bool CArm11Dlg::IsBusy() const {
  std::lock_guard<std::mutex> lock(busyLock_);
  return busy_;
}

void CArm11Dlg::SetBusy(bool busy) {
  std::lock_guard<std::mutex> lock(busyLock_);
  busy_ = busy;
}

// Does nothing while busy or when the parameters are incomplete. The page is marked busy before
// the thread starts; if std::thread cannot start one, it throws std::system_error and the page
// goes back to idle.
void CArm11Dlg::OnBegin() {
  if (IsBusy()) return;
  UpdateData(true);
  if (!PrepareParams()) return;
  SetBusy(true);
  EnableControls();
  // The page lets go of any previous operation before making the next one.
  operation_.reset();
  operation_ = std::make_shared<COperation>(*this, arm11_, arm9_);
  try {
    // The thread holds its own share of the operation, so the object outlives
    // the thread's last steps even when the next Begin lets it go.
    std::thread([op = operation_] { op->Run(); }).detach();
  } catch (const std::system_error&) {
    SetBusy(false);
    EnableControls();
  }
}

// Fills arm11_ and arm9_ from values_. Returns false, after a red message and a blank red line,
// when APPS is chosen without a folder.
bool CArm11Dlg::PrepareParams() {
  // A folder text of nothing but white space names no folder either.
  const QString folder = values_.appPath.trimmed();
  if (values_.choiceApps && folder.isEmpty()) {
    AddMessage("Please choose the app.", RGB(255, 0, 0));
    AddMessage("", RGB(255, 0, 0));
    return false;
  }

  arm11_.ChoiceAmss = values_.choiceAmss;
  arm11_.ChoiceBoot = values_.choiceBoot;
  arm11_.ChoiceUserData = values_.choiceUserData;
  arm11_.ChoiceSystem = values_.choiceSystem;
  arm11_.ChoiceRecovery = values_.choiceRecovery;
  arm11_.EraseAmss = values_.eraseAmss;
  arm11_.EraseBoot = values_.eraseBoot;
  arm11_.EraseUserData = values_.eraseUserData;
  arm11_.EraseSystem = values_.eraseSystem;
  arm11_.EraseRecovery = values_.eraseRecovery;
  arm11_.AmssPath = WideToAnsi(values_.amssPath);
  arm11_.BootPath = WideToAnsi(values_.bootPath);
  arm11_.UserDataPath = WideToAnsi(values_.userDataPath);
  arm11_.SystemPath = WideToAnsi(values_.systemPath);
  arm11_.RecoveryPath = WideToAnsi(values_.recoveryPath);

  // The port is looked up now, at the moment Begin is pressed.
  arm9_.portName = portFinder_();
  arm9_.eraseEFS = values_.eraseEFS;
  arm9_.dlType = "MULTI";
  if (!values_.spc.isEmpty()) arm9_.SPC = WideToAnsi(values_.spc);
  arm9_.backupESN = values_.backupESN;
  arm9_.backupRF = values_.backupRF;
  arm9_.backupORVONV = values_.backupOrvo;

  // The trimmed folder gets one trailing '/' and also replaces the page value, so "C:/apps "
  // becomes "C:/apps/". Without APPS, no folder is passed.
  if (values_.choiceApps) {
    values_.appPath = folder.endsWith('/') ? folder : folder + '/';
    arm9_.mulPath = WideToAnsi(values_.appPath);
  } else {
    arm9_.mulPath.clear();
  }
  return true;
}

// A wParam of 0 marks the start of a run: the page becomes busy and the log is emptied. Any other
// value ends the run. The controls follow in either case, and the caller gets 1.
LRESULT CArm11Dlg::OnOperation(WPARAM wParam) {
  if (wParam == 0) {
    SetBusy(true);
    log_->ResetContent();
  } else {
    SetBusy(false);
  }
  EnableControls();
  return 1;
}

// Two lines merge when both have their first '(' at the same position, at least 1, and the text
// before it is equal. So "Write (3%)" after "Write (2%)" only counts toward kMergeEvery, while a
// line with no '(' or starting with one is always added and resets the count.
void CArm11Dlg::AddMessage(const QString& text, COLORREF color) {
  const QString last = log_->GetLastLine();
  const qsizetype p = MergePoint(text);
  const qsizetype q = MergePoint(last);
  if (p == q && p >= 1 && text.left(p) == last.left(q)) {
    mergeCount_ = (mergeCount_ + 1) % kMergeEvery;
    if (mergeCount_ == 0) log_->ReplaceLast(text, color);
    return;
  }
  mergeCount_ = 0;
  log_->AddLine(text, color);
}

// Null until the first Begin has made an operation.
CArm9Download* CArm11Dlg::CurrentArm9() const { return operation_ ? &operation_->Arm9() : nullptr; }

// Status and error messages need an operation to read the download message from, and are dropped
// without one; the start and success lines are fixed texts. Blue marks start and success, black
// marks status, and red marks errors.
void CArm11Dlg::WindowProc(const plat::Message& msg) {
  CArm9Download* arm9 = CurrentArm9();
  if (msg.id == WM_DOWNLOADTHREAD_START) {
    AddMessage("Arm9 Download Begin", RGB(0, 0, 255));
  } else if (msg.id == WM_DOWNLOADTHREAD_STATUS && arm9) {
    AddMessage(AnsiToWide(arm9->GetDownloadMessage()), RGB(0, 0, 0));
  } else if (msg.id == WM_DOWNLOADTHREAD_ERROR && arm9) {
    AddMessage(AnsiToWide(arm9->GetDownloadMessage()), RGB(255, 0, 0));
  } else if (msg.id == WM_DOWNLOADTHREAD_SUCCESS) {
    AddMessage("Arm9 Download : success", RGB(0, 0, 255));
  }
}

// On the dialog's thread the handler runs at once. From any other thread it is queued to the
// dialog's thread, and the caller blocks until it has run, so the locals captured by reference are
// still alive when it runs. The dialog thread must not be waiting on that caller meanwhile.
LRESULT CArm11Dlg::Send(const std::function<LRESULT()>& handler) {
  if (QThread::currentThread() == thread()) return handler();
  LRESULT result = 0;
  QMetaObject::invokeMethod(this, [&] { result = handler(); }, Qt::BlockingQueuedConnection);
  return result;
}

// Only MSG_OPERATION has a handler; any other id returns 0, and the LPARAM is ignored.
LRESULT CArm11Dlg::SendMessage(UINT id, WPARAM wParam, LPARAM) {
  return Send([&]() -> LRESULT { return id == MSG_OPERATION ? OnOperation(wParam) : 0; });
}

// Lets the worker thread log a line; the line is added or merged on the dialog's thread.
void CArm11Dlg::SendLogLine(const QString& text, COLORREF color) {
  Send([&]() -> LRESULT {
    AddMessage(text, color);
    return 1;
  });
}

}  // namespace vantorel
