/*
 * Builds the Save-Download page and moves its settings between controls, members, the registry and
 * the workers. UpdateData copies between the controls and the members in either direction. Each
 * check-box click saves every control and writes that box's value to the registry. Starting a row
 * trims and checks the folder, copies the three options into nv_, and hands both to a fresh
 * CCorvexThread.
 */
#include "app/savedownloadpage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/qtcommon/dlu.h"
#include "app/filedialogs.h"
#include "app/listctrlex.h"
#include "app/pagecontrols.h"
#include "app/textfit.h"
#include "app/uitext.h"
#include "engine/common/registryvalues.h"
#include "engine/worker/corvexthread.h"

namespace {
// The registry value name for the folder, read when the page is set up and written when it is
// destroyed.
constexpr char kFolderPath[] = "path";
}  // namespace

CSaveDownloadPage::CSaveDownloadPage(QWidget* parent) : CDownloadPageBase(parent) {}

CSaveDownloadPage::~CSaveDownloadPage() = default;

// InitPage comes last because its UpdateData(false) writes into the controls that CreateControls
// makes.
bool CSaveDownloadPage::OnInitDialog() {
  CreateControls();
  SetTexts();
  InitList();
  InitPage();
  return true;
}

void CSaveDownloadPage::CreateControls() {
  setFont(QFont("Arial", 8));
  // 446 by 300 dialog units give 669 by 488 pixels, as 300 × 1.625 = 487.5 rounds up.
  resize(DluX(446), DluY(300));
  folderLabel_ = new QLabel("Files Path:", this);
  Place(folderLabel_, 14, 19, 45, 8);
  folderEdit_ = new QLineEdit(this);
  Place(folderEdit_, 62, 16, 250, 14);
  folderBrowse_ = new QPushButton(this);
  Place(folderBrowse_, 316, 15, 39, 15);
  refresh_ = new QPushButton(this);
  Place(refresh_, 7, 40, 55, 28);
  startAll_ = new QPushButton(this);
  Place(startAll_, 77, 40, 76, 28);
  backupGroup_ = new QGroupBox(this);
  Place(backupGroup_, 171, 37, 122, 31);
  esnCheck_ = new QCheckBox("ESN/MEID", this);
  Place(esnCheck_, 173, 50, 51, 10);
  rfCheck_ = new QCheckBox("RF", this);
  Place(rfCheck_, 225, 50, 24, 10);
  orvoNvCheck_ = new QCheckBox("ORVONV", this);
  Place(orvoNvCheck_, 249, 50, 37, 10);
  list_ = new CListCtrlEx(this);
  Place(list_, 7, 74, 424, 149);
  for (QCheckBox* box : {esnCheck_, rfCheck_, orvoNvCheck_}) TightenCheck(box);

  connect(refresh_, &QPushButton::clicked, this, [this] { OnRefresh(); });
  connect(startAll_, &QPushButton::clicked, this, [this] { OnStartAll(); });
  connect(folderBrowse_, &QPushButton::clicked, this, [this] { BrowseForFolder(); });
  connect(esnCheck_, &QCheckBox::clicked, this, [this] { OnEsnCheck(); });
  connect(rfCheck_, &QCheckBox::clicked, this, [this] { OnRfCheck(); });
  connect(orvoNvCheck_, &QCheckBox::clicked, this, [this] { OnOrvoNvCheck(); });
}

void CSaveDownloadPage::SetTexts() {
  folderBrowse_->setText(ResText(135));
  startAll_->setText(ResText(145));
  refresh_->setText(ResText(202));
  backupGroup_->setTitle(ResText(140));
  FitToText(folderLabel_);
  // The fitting calls follow every setText call, so they work on the final texts.
  FitRow({{refresh_, {}}, {startAll_, {}}, {backupGroup_, {{esnCheck_, {}}, {rfCheck_, {}}, {orvoNvCheck_, {}}}}});
}

void CSaveDownloadPage::InitPage() {
  PrepareStartButtons();
  // SetDefaults runs before LoadRegistrySettings, so whatever that read stores replaces the zeros.
  SetDefaults();
  LoadRegistrySettings();
  UpdateData(false);
}

void CSaveDownloadPage::SetDefaults() {
  esnCheck_->setEnabled(true);
  rfCheck_->setEnabled(true);
  m_esnCheck = m_rfCheck = m_orvoNvCheck = 0;
}

void CSaveDownloadPage::LoadRegistrySettings() {
  ReadCheckValues(kRegSaveDownloadPage,
                  {{"BACKUPESN", &m_esnCheck}, {"BACKUPRF", &m_rfCheck}, {"BACKUPORVONV", &m_orvoNvCheck}});
  std::string text;
  // When the value cannot be read, m_folder keeps what it held, which is empty on a new page.
  if (RegReadString(kRegSaveDownloadPage, kFolderPath, text)) m_folder = PathToQString(text);
}

void CSaveDownloadPage::UpdateData(bool save) {
  ExchangeChecks(save, {{esnCheck_, &m_esnCheck}, {rfCheck_, &m_rfCheck}, {orvoNvCheck_, &m_orvoNvCheck}});
  if (save) m_folder = folderEdit_->text();
  else folderEdit_->setText(m_folder);
}

void CSaveDownloadPage::BrowseForFolder() {
  const QString folder = ChooseFolder(this);
  // An empty result, as from a cancelled dialog, changes nothing. Otherwise the member and the
  // edit are both set, so they agree without an UpdateData call.
  if (folder.isEmpty()) return;
  m_folder = folder;
  folderEdit_->setText(folder);
}

void CSaveDownloadPage::WriteCheck(const char* value, int state) {
  WriteCheckValue(kRegSaveDownloadPage, value, state);
}

void CSaveDownloadPage::OnEsnCheck() {
  // Reads every control, the folder edit included, before writing this one box's state.
  UpdateData(true);
  WriteCheck("BACKUPESN", m_esnCheck);
}

void CSaveDownloadPage::OnRfCheck() {
  UpdateData(true);
  WriteCheck("BACKUPRF", m_rfCheck);
}

void CSaveDownloadPage::OnOrvoNvCheck() {
  UpdateData(true);
  WriteCheck("BACKUPORVONV", m_orvoNvCheck);
}

bool CSaveDownloadPage::CheckStart() { return CheckPath() && ReadOptions(); }

bool CSaveDownloadPage::CheckPath() {
  // Whether the folder exists is the worker's to find out.
  m_folder = m_folder.trimmed();
  // m_folder is stored trimmed but the edit is not updated. A folder of only spaces ends up empty
  // here.
  m_checkedFolder = QStringToPath(m_folder);
  if (m_checkedFolder.empty()) {
    Warn(269);
    return false;
  }
  return true;
}

bool CSaveDownloadPage::ReadOptions() {
  // Always succeeds: it only refreshes the members from the controls and copies the three options
  // into nv_.
  UpdateData(true);
  nv_.backupESN = m_esnCheck;
  nv_.backupRF = m_rfCheck;
  nv_.backupORVONV = m_orvoNvCheck;
  return true;
}

bool CSaveDownloadPage::CheckRowStart() {
  UpdateData(true);
  return CheckStart();
}

bool CSaveDownloadPage::CheckStartAll() {
  UpdateData(true);
  return CheckStart();
}

std::shared_ptr<CDownloadThread> CSaveDownloadPage::CreateWorker(const std::string& port, const std::string& type,
                                                                 const plat::MailboxPtr& owner) {
  return std::make_shared<CCorvexThread>(port, type, owner);
}

void CSaveDownloadPage::StartRow(int row) {
  ResetRow(row);
  // The cast relies on the row's worker having come from CreateWorker, which makes a
  // CCorvexThread.
  auto worker = std::static_pointer_cast<CCorvexThread>(Worker(row));
  // The options and the folder are handed over before Start; the priority is set after it.
  worker->SetNVOptions(nv_);
  worker->SetFolder(m_checkedFolder);
  worker->Start();
  worker->SetPriority(THREAD_PRIORITY_BELOW_NORMAL);
}

// Stores m_folder, which CheckPath may have trimmed, under the page's registry key.
void CSaveDownloadPage::SaveOnDestroy() {
  // An empty folder keeps the one stored last.
  if (!m_folder.isEmpty()) RegWriteString(kRegSaveDownloadPage, kFolderPath, QStringToPath(m_folder));
}
