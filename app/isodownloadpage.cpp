/*
 * Builds the ISO-download page, fills it from settings, checks the ISO choice before any row
 * starts, and gives each started row's worker the image path. OnInitDialog creates the controls,
 * then InitPage sets the texts. It then applies config.ini, or defaults when the config file fails
 * its check, lets stored registry values override both, and shows the result. m_isoFile and
 * m_isoPath are the state shared by the check box, the edit and the start checks. UpdateData(true)
 * copies the controls into them before every check, and UpdateData(false) copies them back.
 */
#include "app/isodownloadpage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/qtcommon/dlu.h"
#include "app/filedialogs.h"
#include "app/listctrlex.h"
#include "app/pagecontrols.h"
#include "app/textfit.h"
#include "app/uitext.h"
#include "engine/common/configkeys.h"
#include "engine/common/filehelpers.h"
#include "engine/common/inifile.h"
#include "engine/common/registryvalues.h"
#include "engine/worker/isodlthread.h"

namespace {
// Value names under kRegISODownloadPage: the ISOFile check state and the chosen image path.
constexpr char kIsoSelect[] = "ISOSELECT";
constexpr char kIsoPath[] = "path";
}  // namespace

CISODownloadPage::CISODownloadPage(QWidget* parent) : CDownloadPageBase(parent) {}

CISODownloadPage::~CISODownloadPage() = default;

// The controls must exist before InitPage reads or writes them, and the list is set up only after
// the page's settings are in place.
bool CISODownloadPage::OnInitDialog() {
  CreateControls();
  InitPage();
  InitList();
  return true;
}

void CISODownloadPage::CreateControls() {
  setFont(QFont("Arial", 8));
  resize(DluX(446), DluY(300));
  isoCheck_ = TextLeftCheck(this);
  isoCheck_->setText("ISOFile:");
  TightenCheck(isoCheck_);
  Place(isoCheck_, 3, 16, 55, 13);
  isoEdit_ = new QLineEdit(this);
  Place(isoEdit_, 62, 16, 250, 14);
  isoBrowse_ = new QPushButton(this);
  Place(isoBrowse_, 316, 15, 39, 15);
  refresh_ = new QPushButton(this);
  Place(refresh_, 7, 40, 55, 28);
  startAll_ = new QPushButton(this);
  Place(startAll_, 77, 40, 76, 28);
  list_ = new CListCtrlEx(this);
  Place(list_, 7, 74, 424, 149);

  connect(refresh_, &QPushButton::clicked, this, [this] { OnRefresh(); });
  connect(startAll_, &QPushButton::clicked, this, [this] { OnStartAll(); });
  connect(isoBrowse_, &QPushButton::clicked, this, [this] { OnBrowseIso(); });
  connect(isoCheck_, &QCheckBox::clicked, this, [this] { OnIsoCheck(); });
}

// Registry values are read after the config so the user's stored choices win, and
// UpdateData(false) runs last so the controls show the final members.
void CISODownloadPage::InitPage() {
  SetTexts();
  ApplyConfig();
  LoadRegistrySettings();
  UpdateData(false);
}

void CISODownloadPage::SetTexts() {
  isoBrowse_->setText(ResText(135));
  startAll_->setText(ResText(145));
  refresh_->setText(ResText(202));
  FitToText(isoCheck_);
}

void CISODownloadPage::ApplyConfig() {
  PrepareStartButtons();
  if (ConfigFileIntact()) {
    ApplyInterface();
    ApplyFunction();
  } else {
    SetDefaults();
  }
}

void CISODownloadPage::ApplyInterface() {
  // Without a loaded ini_ the box keeps the enabled state it was created with.
  if (ini_) isoCheck_->setEnabled(ini_->ReadInt(cfg::kIsoCheck) != 0);
}

void CISODownloadPage::ApplyFunction() {
  if (!ini_) return;
  m_isoFile = ini_->ReadInt(cfg::kIsoSelect);
  // A config value of 0 turns ISOFile off and disables the path edit and Browse button together.
  if (m_isoFile == 0) EnableIsoChoice(false);
  m_isoPath = PathToQString(ini_->ReadString(cfg::kIsoFile));
}

// With no usable config, ISOFile starts on and the edit and Browse stay enabled as created.
void CISODownloadPage::SetDefaults() { m_isoFile = 1; }

void CISODownloadPage::LoadRegistrySettings() {
  // Neither value enables a control.
  std::string text;
  if (RegReadString(kRegISODownloadPage, kIsoPath, text)) m_isoPath = PathToQString(text);
  // Only a value that was actually read and is zero disables the choice; a missing value leaves
  // m_isoFile as the config set it.
  if (ReadCheckValue(kRegISODownloadPage, kIsoSelect, m_isoFile) && !m_isoFile) EnableIsoChoice(false);
}

void CISODownloadPage::EnableIsoChoice(bool enable) {
  isoEdit_->setEnabled(enable);
  isoBrowse_->setEnabled(enable);
}

void CISODownloadPage::UpdateData(bool save) {
  if (save) {
    m_isoFile = Checked(isoCheck_);
    m_isoPath = isoEdit_->text();
  } else {
    isoCheck_->setChecked(m_isoFile != 0);
    isoEdit_->setText(m_isoPath);
  }
}

// UpdateData(true) also copies the edit's text into m_isoPath, so the closing UpdateData(false)
// shows the same path again with the new check state.
void CISODownloadPage::OnIsoCheck() {
  UpdateData(true);
  EnableIsoChoice(m_isoFile != 0);
  WriteCheckValue(kRegISODownloadPage, kIsoSelect, m_isoFile);
  UpdateData(false);
}

void CISODownloadPage::OnBrowseIso() {
  const QString path = ChooseOpenFile(this, 340, "iso");
  // An empty result means the dialog was cancelled; the old path and its registry value stay.
  if (path.isEmpty()) return;
  m_isoPath = path;
  RegWriteString(kRegISODownloadPage, kIsoPath, QStringToPath(path));
  UpdateData(false);
}

// With ISOFile off no image is needed. For example, ISOFile on with a path to a file that does not
// exist shows message 338 and returns false.
bool CISODownloadPage::CheckIsoFile() {
  if (!m_isoFile) return true;
  if (m_isoPath.isEmpty() || !FileExists(QStringToPath(m_isoPath))) {
    Warn(338);
    return false;
  }
  return true;
}

bool CISODownloadPage::CheckRowStart() {
  UpdateData(true);
  return CheckIsoFile();
}

// Unlike a single row start, Start All rejects an empty path with message 204 even when ISOFile is
// off.
bool CISODownloadPage::CheckStartAll() {
  UpdateData(true);
  if (m_isoPath.isEmpty()) {
    Warn(204);
    return false;
  }
  return CheckIsoFile();
}

std::shared_ptr<CDownloadThread> CISODownloadPage::CreateWorker(const std::string& port, const std::string& type,
                                                                const plat::MailboxPtr& owner) {
  return std::make_shared<CISODLThread>(port, type, owner);
}

void CISODownloadPage::StartRow(int row) {
  ResetRow(row);
  auto worker = std::static_pointer_cast<CISODLThread>(Worker(row));
  // Without ISOFile the worker gets no path.
  if (m_isoFile) worker->SetISOFile(QStringToPath(m_isoPath));
  worker->Start();
  // The priority is lowered only after Start has run.
  worker->SetPriority(THREAD_PRIORITY_BELOW_NORMAL);
}
