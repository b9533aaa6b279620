/*
 * The multi-file download page builds its folder, SPC, MSM, baud, backup and erase controls.
 * InitPage layers resource texts, then config values or defaults, then registry values, then the
 * simple-mode layout and the erase-group rule, and finally shows the members. Check handlers
 * update a member, adjust dependent controls through the base Follow helpers and store the state
 * in the registry. CheckRowStart validates the folder. StartRow builds DownloadParam and NvParam
 * from the members and hands them, with the shared MSM choice, to the row's CNormalDlThread.
 */
#include "app/mdownloadpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <sys/stat.h>

#include "app/filedialogs.h"
#include "app/listctrlex.h"
#include "app/pagecontrols.h"
#include "app/qtcommon/dlu.h"
#include "app/textfit.h"
#include "app/uitext.h"
#include "engine/common/appfolder.h"
#include "engine/common/configkeys.h"
#include "engine/common/inifile.h"
#include "engine/common/registryvalues.h"
#include "engine/worker/normaldlthread.h"
#include "platform/text.h"

namespace {

// The registry value name for the chosen folder, under kRegMulDownloadPage.
constexpr char kFolderPath[] = "path";

// The MSM type names of the values of section MSMTYPE: each value is a
// comma list; a piece between two commas, or before a leading comma, is an
// empty name, a trailing comma adds none.
std::vector<std::string> MsmTypeNames(const std::vector<std::string>& values) {
  std::vector<std::string> names;
  for (const std::string& value : values) {
    std::string rest = value;
    while (!rest.empty()) {
      // Example: "a, b,,c," yields "a", "b", "" and "c"; after "c" the rest is empty and the loop
      // stops.
      const std::size_t comma = rest.find(',');
      names.push_back(plat::Trim(std::string_view(rest).substr(0, comma)));
      rest = comma == std::string::npos ? std::string() : plat::Trim(std::string_view(rest).substr(comma + 1));
    }
  }
  return names;
}

bool NameExists(const std::string& path) {
  struct stat st;
  // stat succeeds for both files and folders, so either one passes.
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// For example, "D:/fw" becomes "D:/fw/", and "D:/fw/" is returned as it is.
QString WithFinalSeparator(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

}  // namespace

CMDownloadPage::CMDownloadPage(QWidget* parent)
    : CDownloadPageBase(parent), msmChoice_(std::make_shared<CDefaultMsmChoice>()) {}

CMDownloadPage::~CMDownloadPage() = default;

bool CMDownloadPage::OnInitDialog() {
  CreateControls();
  InitPage();
  InitList();
  return true;
}

void CMDownloadPage::CreateControls() {
  setFont(QFont("Arial", 8));
  resize(DluX(493), DluY(300));

  folderLabel_ = new QLabel("Files Path:", this);
  Place(folderLabel_, 14, 19, 45, 8);
  folderEdit_ = new QLineEdit(this);
  Place(folderEdit_, 68, 15, 244, 14);
  browse_ = new QPushButton(this);
  Place(browse_, 316, 15, 39, 15);
  CreateSpcControls({360, 6, 50, 26}, {364, 15, 29, 12}, {397, 17, 9, 10});
  msmGroup_ = new QGroupBox(this);
  Place(msmGroup_, 414, 6, 63, 26);
  defaultMsm_ = new QComboBox(this);
  PlaceCombo(defaultMsm_, 418, 15, 55);

  refresh_ = new QPushButton(this);
  Place(refresh_, 7, 40, 55, 28);
  baudGroup_ = new QGroupBox(this);
  Place(baudGroup_, 67, 37, 49, 31);
  baudCombo_ = NewBaudCombo(this);
  PlaceCombo(baudCombo_, 71, 48, 42);
  backupGroup_ = new QGroupBox(this);
  Place(backupGroup_, 121, 37, 154, 31);
  esnCheck_ = new QCheckBox(this);
  Place(esnCheck_, 126, 50, 51, 10);
  rfCheck_ = new QCheckBox(this);
  Place(rfCheck_, 178, 50, 24, 10);
  orvoNvCheck_ = new QCheckBox("ORVONV", this);
  Place(orvoNvCheck_, 202, 50, 37, 10);
  qcnCheck_ = new QCheckBox(this);
  Place(qcnCheck_, 241, 50, 28, 10);
  startAll_ = new QPushButton(this);
  Place(startAll_, 279, 40, 76, 28);
  eraseGroup_ = new QGroupBox(this);
  Place(eraseGroup_, 360, 37, 118, 31);
  partitionCheck_ = new QCheckBox("Partition", this);
  Place(partitionCheck_, 366, 50, 49, 10);
  filesystemCheck_ = new QCheckBox("Filesystem", this);
  Place(filesystemCheck_, 421, 50, 52, 10);

  list_ = new CListCtrlEx(this);
  Place(list_, 7, 71, 471, 149);

  for (QCheckBox* box : {esnCheck_, rfCheck_, orvoNvCheck_, qcnCheck_, partitionCheck_, filesystemCheck_})
    TightenCheck(box);

  // The workers read the selection from their own threads: they get a copy.
  connect(defaultMsm_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Index -1 (an empty combo) clears the choice. The item data holds the raw name, while the
    // display text is the decoded one.
    msmChoice_->SetDefaultMsm(index < 0 ? std::string() : defaultMsm_->itemData(index).toByteArray().toStdString());
  });
  connect(browse_, &QPushButton::clicked, this, [this] { BrowseForFolder(); });
  connect(esnCheck_, &QCheckBox::clicked, this, [this] { OnEsnCheck(); });
  connect(rfCheck_, &QCheckBox::clicked, this, [this] { OnRfCheck(); });
  connect(qcnCheck_, &QCheckBox::clicked, this, [this] { OnQcnCheck(); });
  connect(partitionCheck_, &QCheckBox::clicked, this, [this] { OnPartitionCheck(); });
  connect(filesystemCheck_, &QCheckBox::clicked, this, [this] { OnFilesystemCheck(); });
  connect(orvoNvCheck_, &QCheckBox::clicked, this, [this] { OnOrvoNvCheck(); });
  connect(startAll_, &QPushButton::clicked, this, [this] { OnStartAll(); });
  connect(refresh_, &QPushButton::clicked, this, [this] { OnRefresh(); });
}

void CMDownloadPage::InitPage() {
  SetTexts();
  ApplyConfig();
  LoadRegistrySettings();
  ApplySimpleMode();
  UpdateEraseGroup();
  UpdateData(false);
}

void CMDownloadPage::SetTexts() {
  browse_->setText(ResText(135));
  baudGroup_->setTitle(ResText(158));
  eraseGroup_->setTitle(ResText(137));
  backupGroup_->setTitle(ResText(140));
  esnCheck_->setText(ResText(252));
  qcnCheck_->setText(ResText(106));
  rfCheck_->setText(ResText(144));
  msmGroup_->setTitle(ResText(271));
  startAll_->setText(ResText(145));
  refresh_->setText(ResText(202));
  FitToText(folderLabel_);
  FitRow({{refresh_, {}},
          {baudGroup_, {{baudCombo_, {}}}},
          {backupGroup_, {{esnCheck_, {}}, {rfCheck_, {}}, {orvoNvCheck_, {}}, {qcnCheck_, {}}}},
          {startAll_, {}},
          {eraseGroup_, {{partitionCheck_, {}}, {filesystemCheck_, {}}}}});
}

void CMDownloadPage::ApplyConfig() {
  PrepareStartButtons();
  // These are reset before the config is applied, so a page whose config fails its check still
  // starts with the SPC switch off and the erase boxes enabled.
  m_spcSwitch = 0;
  eraseGroup_->setEnabled(true);
  partitionCheck_->setEnabled(true);
  filesystemCheck_->setEnabled(true);
  if (ConfigFileIntact()) {
    ApplyInterface();
    ApplyFunction();
  } else {
    SetDefaults();
  }
  // The MSM list is filled whether or not the config check passed.
  FillDefaultMsm();
}

void CMDownloadPage::ApplyInterface() {
  EnableByConfig(*ini_, {{baudCombo_, cfg::kBaudRateBox},
                         {esnCheck_, cfg::kEsnCheck},
                         {qcnCheck_, cfg::kQcnCheck},
                         {rfCheck_, cfg::kRfCheck},
                         {orvoNvCheck_, cfg::kOrvoNvCheck}});
}

void CMDownloadPage::ApplyFunction() {
  SelectBaudEntry(baudCombo_, ini_->ReadInt(cfg::kBaudRate));
  const auto on = [this](const cfg::IntKey& k) { return ini_->ReadInt(k) != 0 ? 1 : 0; };
  m_partitionCheck = on(cfg::kEraseEfs);
  m_filesystemCheck = on(cfg::kEraseIso);
  m_esnCheck = on(cfg::kBackupEsn);
  m_qcnCheck = on(cfg::kBackupQcn);
  m_rfCheck = on(cfg::kBackupRf);
  m_orvoNvCheck = on(cfg::kBackupOrvoNv);
  const std::string mulDir = ini_->ReadString(cfg::kMulDir);
  // The folder comes from the config only when MulDir is set, and it is placed under the Mul
  // folder of the program folder.
  if (!mulDir.empty()) m_folder = PathToQString(GetAppDir() + "Mul/" + mulDir);
}

void CMDownloadPage::SetDefaults() {
  for (QWidget* w : std::initializer_list<QWidget*>{baudCombo_, esnCheck_, qcnCheck_, rfCheck_}) w->setEnabled(true);
  baudCombo_->setCurrentIndex(0);
  // With no usable config, every backup and erase box starts unchecked.
  m_partitionCheck = m_filesystemCheck = m_esnCheck = m_rfCheck = m_orvoNvCheck = m_qcnCheck = 0;
}

void CMDownloadPage::LoadRegistrySettings() {
  ReadCheckValues(kRegMulDownloadPage, {{"BACKUPESN", &m_esnCheck},
                                        {"BACKUPQCN", &m_qcnCheck},
                                        {"BACKUPRF", &m_rfCheck},
                                        {"BACKUPORVONV", &m_orvoNvCheck},
                                        {"ERASEEFS", &m_partitionCheck},
                                        {"ERASEISO", &m_filesystemCheck}});
  std::string path;
  if (RegReadString(kRegMulDownloadPage, kFolderPath, path)) m_folder = PathToQString(path);
}

void CMDownloadPage::ApplySimpleMode() {
  // Simple mode applies only when the software type is 2 and the page setting is 2.
  if (ini_->ReadInt(cfg::kSoftwareType) != 2 || ini_->ReadInt(cfg::kPages) != 2) return;
  HideForSimpleMode();
  LayoutSimpleMode();
}

void CMDownloadPage::FillDefaultMsm() {
  // Read whether or not the file passed its check.
  CIniFile ini(GetAppDir() + "config.ini");
  std::vector<std::string> values;
  ini.ReadSectionValues(cfg::kMsmType, values);
  for (const std::string& name : MsmTypeNames(values))
    defaultMsm_->addItem(QString::fromStdString(plat::DecodeText(name)), QByteArray::fromStdString(name));
  // With entries present the first one is selected, and the index-changed handler sets the shared
  // MSM choice; with none the index is -1.
  defaultMsm_->setCurrentIndex(defaultMsm_->count() > 0 ? 0 : -1);
}

void CMDownloadPage::UpdateEraseGroup() {
  eraseGroup_->setEnabled(true);
  // The two erase boxes exclude each other: while Partition is checked, Filesystem is disabled,
  // and the reverse.
  partitionCheck_->setEnabled(!m_filesystemCheck);
  filesystemCheck_->setEnabled(!m_partitionCheck);
}

void CMDownloadPage::UpdateData(bool save) {
  // The SPC switch from the base controls is exchanged along with the page's own boxes.
  ExchangeChecks(save, {{esnCheck_, &m_esnCheck},
                        {qcnCheck_, &m_qcnCheck},
                        {rfCheck_, &m_rfCheck},
                        {orvoNvCheck_, &m_orvoNvCheck},
                        {partitionCheck_, &m_partitionCheck},
                        {spcSwitch_, &m_spcSwitch},
                        {filesystemCheck_, &m_filesystemCheck}});
  if (save) {
    m_folder = folderEdit_->text();
    m_spc = spcEdit_->text();
  } else {
    folderEdit_->setText(m_folder);
    spcEdit_->setText(m_spc);
  }
}

std::string CMDownloadPage::GetDefaultMsm() const { return msmChoice_->GetDefaultMsm(); }

void CMDownloadPage::WriteCheck(const char* value, int state) { WriteCheckValue(kRegMulDownloadPage, value, state); }

void CMDownloadPage::OnEsnCheck() {
  m_esnCheck = Checked(esnCheck_);
  // The first argument is true only when the ESN backup is on and partition erase is off.
  FollowBackupChecks(m_esnCheck && !m_partitionCheck, AnyBackup(), true);
  WriteCheck("BACKUPESN", m_esnCheck);
}

// The QCN, RF and ORVONV boxes offer the switch by the same test.
void CMDownloadPage::FollowItemChecks() {
  FollowBackupChecks((m_rfCheck || m_orvoNvCheck || m_qcnCheck) && !m_partitionCheck, AnyBackup(), true);
}

void CMDownloadPage::OnQcnCheck() {
  m_qcnCheck = Checked(qcnCheck_);
  FollowItemChecks();
  WriteCheck("BACKUPQCN", m_qcnCheck);
}

void CMDownloadPage::OnRfCheck() {
  m_rfCheck = Checked(rfCheck_);
  FollowItemChecks();
  WriteCheck("BACKUPRF", m_rfCheck);
}

void CMDownloadPage::OnOrvoNvCheck() {
  m_orvoNvCheck = Checked(orvoNvCheck_);
  FollowItemChecks();
  WriteCheck("BACKUPORVONV", m_orvoNvCheck);
}

void CMDownloadPage::OnPartitionCheck() {
  m_partitionCheck = Checked(partitionCheck_);
  UpdateEraseGroup();
  // Partition erase changes both the erase group and the backup-related controls; Filesystem
  // changes only the erase group.
  FollowEraseCheck(m_partitionCheck, AnyBackup(), true);
  WriteCheck("ERASEEFS", m_partitionCheck);
}

void CMDownloadPage::OnFilesystemCheck() {
  m_filesystemCheck = Checked(filesystemCheck_);
  UpdateEraseGroup();
  WriteCheck("ERASEISO", m_filesystemCheck);
}

void CMDownloadPage::BrowseForFolder() {
  const QString folder = ChooseFolder(this);
  if (folder.isEmpty()) return;
  m_folder = folder;
  // The folder is not stored here; SaveOnDestroy writes it to the registry.
  folderEdit_->setText(folder);
}

bool CMDownloadPage::CheckFolder() {
  // The member is trimmed in place, so the workers get the trimmed folder. A trailing slash is
  // dropped only for the test, so "D:/fw/" checks "D:/fw".
  m_folder = m_folder.trimmed();
  QString name = m_folder;
  if (name.endsWith('/')) name.chop(1);
  if (NameExists(QStringToPath(name))) return true;
  Warn(269);
  return false;
}

bool CMDownloadPage::CheckRowStart() {
  UpdateData(true);
  if (m_folder.isEmpty()) {
    Warn(255);
    return false;
  }
  return CheckFolder();
}

// Start All applies exactly the checks of a single row start.
bool CMDownloadPage::CheckStartAll() { return CheckRowStart(); }

std::shared_ptr<CDownloadThread> CMDownloadPage::CreateWorker(const std::string& port, const std::string& type,
                                                              const plat::MailboxPtr& owner) {
  return std::make_shared<CNormalDlThread>(port, type, owner);
}

void CMDownloadPage::StartRow(int row) {
  ResetRow(row);
  DownloadParam dp;
  dp.baud = BaudRateOf(baudCombo_);
  dp.dlType = "MULTI";
  dp.mulPath = QStringToPath(WithFinalSeparator(m_folder));
  dp.eraseEFS = m_partitionCheck;
  dp.eraseISO = m_filesystemCheck;
  dp.NEWBOOT = 0;
  dp.trusted = 0;

  NvParam nv;
  nv.backupESN = m_esnCheck;
  nv.backupQCN = m_qcnCheck;
  // The SPC text is taken from its edit now. An empty SPC is replaced by DefaultSPC(), and the
  // member keeps that value.
  UpdateData(true);
  if (m_spc.isEmpty()) m_spc = QString::fromStdString(DefaultSPC());
  nv.SPC = m_spc.toStdString();
  nv.backupRF = m_rfCheck;
  nv.backupORVONV = m_orvoNvCheck;

  auto worker = std::static_pointer_cast<CNormalDlThread>(Worker(row));
  // Only this page's workers ask for the Default MSM choice.
  worker->SetDefaultMsmSource(msmChoice_);
  worker->SetNVOptions(nv);
  worker->SetParams(dp);
  worker->Start();
  // The priority is lowered only after the thread has started.
  worker->SetPriority(THREAD_PRIORITY_BELOW_NORMAL);
}

void CMDownloadPage::SaveOnDestroy() {
  // An empty folder writes nothing, so the last stored one stays.
  if (!m_folder.isEmpty()) RegWriteString(kRegMulDownloadPage, kFolderPath, QStringToPath(m_folder));
}

void CMDownloadPage::OnGetFlashType(int row) {
  // The row's status column shows the flash type reported by that row's worker, or the unknown
  // text.
  list_->SetItemText(row, kColStatus, TextOrUnknown(Worker(row)->GetFlashType()));
}
