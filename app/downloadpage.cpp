/*
 * Drives a download page. It places its controls from a Form of dialog-unit rectangles, fills them
 * from the configuration and then from values stored under the page key. UpdateData moves the
 * check states between controls and the m_ members: true reads the controls, false writes them.
 * Each check click stores its state at once. Starting a row checks the chosen images, fills a
 * DownloadParam and an NvParam from the members and configuration, and starts that row's
 * CNormalDlThread. The combos' file histories are loaded at start and saved on destroy.
 */
#include "app/downloadpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/filedialogs.h"
#include "app/qtcommon/dlu.h"
#include "app/filehistory.h"
#include "app/listctrlex.h"
#include "app/pagecontrols.h"
#include "app/textfit.h"
#include "app/uitext.h"
#include "engine/common/appfolder.h"
#include "engine/common/configkeys.h"
#include "engine/common/filehelpers.h"
#include "engine/common/inifile.h"
#include "engine/common/registryvalues.h"
#include "engine/worker/normaldlthread.h"

namespace {

// The page size, then one rectangle per control that CreateControls places (x, y, width, height in
// dialog units).
const CDownloadPage::Form kSingleForm = {
    {480, 300},
    {5, 5, 60, 18},    {69, 8, 300, 85},   {381, 5, 49, 18},   {5, 29, 60, 18},   {69, 32, 300, 88},
    {381, 29, 49, 18}, {4, 53, 56, 27},    {63, 49, 47, 31},   {67, 61, 40, 41},  {116, 49, 124, 31},
    {120, 62, 48, 10}, {173, 62, 24, 10},  {200, 62, 36, 10},  {246, 53, 77, 27}, {329, 49, 45, 31},
    {333, 61, 40, 13}, {380, 49, 50, 31},  {384, 59, 31, 16},  {418, 62, 9, 10},  {1, 83, 429, 217},
};

}  // namespace

CDownloadPage::CDownloadPage(QWidget* parent) : CDownloadPage(parent, kRegDownloadPage, {false, true}) {}

// pageKey_ feeds the two file-list initialisers, so it must be declared before them. For example,
// key K gives the history keys K\AppFileList and K\BootFileList.
CDownloadPage::CDownloadPage(QWidget* parent, const char* pageKey, SpcRules spcRules)
    : CDownloadPageBase(parent),
      pageKey_(pageKey),
      appFileList_(pageKey_ + "\\AppFileList"),
      bootFileList_(pageKey_ + "\\BootFileList"),
      spcRules_(spcRules) {}

CDownloadPage::~CDownloadPage() = default;

bool CDownloadPage::OnInitDialog() {
  // BuildControls runs first because InitPage fills the controls it creates.
  BuildControls();
  InitPage();
  InitList();
  UpdateData(false);
  return true;
}

void CDownloadPage::BuildControls() { CreateControls(kSingleForm); }

void CDownloadPage::CreateControls(const Form& f) {
  setFont(QFont("Arial", 8));
  resize(DluX(f.size.width()), DluY(f.size.height()));

  appCheck_ = TextLeftCheck(this);
  Place(appCheck_, f.appCheck);
  appCombo_ = new QComboBox(this);
  // A combo takes only x, y and width from its rectangle; the form's height for it is not used.
  PlaceCombo(appCombo_, f.appCombo.x(), f.appCombo.y(), f.appCombo.width());
  appBrowse_ = new QPushButton(this);
  Place(appBrowse_, f.appBrowse);
  bootCheck_ = TextLeftCheck(this);
  Place(bootCheck_, f.bootCheck);
  bootCombo_ = new QComboBox(this);
  PlaceCombo(bootCombo_, f.bootCombo.x(), f.bootCombo.y(), f.bootCombo.width());
  bootBrowse_ = new QPushButton(this);
  Place(bootBrowse_, f.bootBrowse);

  refresh_ = new QPushButton(this);
  Place(refresh_, f.refresh);
  baudGroup_ = new QGroupBox(this);
  Place(baudGroup_, f.baudGroup);
  baudCombo_ = NewBaudCombo(this);
  PlaceCombo(baudCombo_, f.baudCombo.x(), f.baudCombo.y(), f.baudCombo.width());
  backupGroup_ = new QGroupBox(this);
  Place(backupGroup_, f.backupGroup);
  esnCheck_ = new QCheckBox(this);
  Place(esnCheck_, f.esnCheck);
  rfCheck_ = new QCheckBox(this);
  Place(rfCheck_, f.rfCheck);
  orvoNvCheck_ = new QCheckBox("ORVONV", this);
  Place(orvoNvCheck_, f.orvoNvCheck);
  startAll_ = new QPushButton(this);
  Place(startAll_, f.startAll);
  eraseGroup_ = new QGroupBox(this);
  Place(eraseGroup_, f.eraseGroup);
  efsCheck_ = new QCheckBox("EFS", this);
  Place(efsCheck_, f.efsCheck);
  CreateSpcControls(f.spcGroup, f.spcEdit, f.spcSwitch);

  list_ = new CListCtrlEx(this);
  Place(list_, f.list);

  for (QCheckBox* box : {appCheck_, bootCheck_, esnCheck_, rfCheck_, orvoNvCheck_, efsCheck_})
    TightenCheck(box);

  // Every handler hangs on clicked, so the setChecked calls of UpdateData(false) never call them
  // back.
  connect(appCheck_, &QCheckBox::clicked, this, [this] { OnAppCheck(); });
  connect(bootCheck_, &QCheckBox::clicked, this, [this] { OnBootCheck(); });
  connect(efsCheck_, &QCheckBox::clicked, this, [this] { OnEfsCheck(); });
  connect(esnCheck_, &QCheckBox::clicked, this, [this] { OnEsnCheck(); });
  connect(rfCheck_, &QCheckBox::clicked, this, [this] { OnRfCheck(); });
  connect(orvoNvCheck_, &QCheckBox::clicked, this, [this] { OnOrvoNvCheck(); });
  connect(appBrowse_, &QPushButton::clicked, this, [this] { OnBrowseApp(); });
  connect(bootBrowse_, &QPushButton::clicked, this, [this] { OnBrowseBoot(); });
  connect(startAll_, &QPushButton::clicked, this, [this] { OnStartAll(); });
  connect(refresh_, &QPushButton::clicked, this, [this] { OnRefresh(); });
}

void CDownloadPage::InitPage() {
  // Histories load before ApplyConfig, whose ApplyFunction inserts the configured image into these
  // same combos.
  LoadFileList(appCombo_, appFileList_);
  LoadFileList(bootCombo_, bootFileList_);
  SetTexts();
  ApplyConfig();
  // Stored values are read after the configuration, so the operator's saved choices override the
  // file's.
  LoadRegistrySettings();
  ApplySimpleMode();
  UpdateData(false);
}

void CDownloadPage::SetTexts() {
  appCheck_->setText(ResText(133));
  appBrowse_->setText(ResText(135));
  bootCheck_->setText(ResText(134));
  bootBrowse_->setText(ResText(135));
  refresh_->setText(ResText(202));
  baudGroup_->setTitle(ResText(158));
  backupGroup_->setTitle(ResText(140));
  esnCheck_->setText(ResText(252));
  rfCheck_->setText(ResText(144));
  startAll_->setText(ResText(145));
  eraseGroup_->setTitle(ResText(137));
  FitTexts();
}

void CDownloadPage::FitTexts() {
  FitToText(appCheck_);
  FitToText(bootCheck_);
  FitRow({{refresh_, {}},
          {baudGroup_, {{baudCombo_, {}}}},
          {backupGroup_, {{esnCheck_, {}}, {rfCheck_, {}}, {orvoNvCheck_, {}}}},
          {startAll_, {}},
          {eraseGroup_, {{efsCheck_, {}}}},
          {spcGroup_, {{spcEdit_, {}}, {spcSwitch_, {}}}}});
}

void CDownloadPage::ApplyConfig() {
  // EFS stays disabled unless ApplyInterface finds a Pages value other than 1 in an intact
  // configuration; SetDefaults never enables it.
  efsCheck_->setEnabled(false);
  PrepareStartButtons();
  if (ConfigFileIntact()) ApplySettings();
  else SetDefaults();
}

void CDownloadPage::ApplySettings() {
  ApplyInterface();
  ApplyFunction();
}

void CDownloadPage::ApplyInterface() {
  if (!ini_) return;
  EnableByConfig(*ini_, {{appCheck_, cfg::kAppCheck},
                         {appCombo_, cfg::kAppCombo},
                         {appBrowse_, cfg::kAppButton},
                         {bootCheck_, cfg::kBootCheck},
                         {bootCombo_, cfg::kBootCombo},
                         {bootBrowse_, cfg::kBootButton},
                         {baudCombo_, cfg::kBaudRateBox},
                         {esnCheck_, cfg::kEsnCheck},
                         {rfCheck_, cfg::kRfCheck},
                         {orvoNvCheck_, cfg::kOrvoNvCheck}});
  // With Pages == 1, the erase group and the SPC controls keep the state they had.
  if (ini_->ReadInt(cfg::kPages) != 1) {
    eraseGroup_->setEnabled(true);
    efsCheck_->setEnabled(true);
    spcEdit_->setEnabled(false);
    spcSwitch_->setEnabled(false);
  }
}

void CDownloadPage::ApplyFunction() {
  m_appCheck = ini_->ReadInt(cfg::kAppSelect);
  const std::string appFile = ini_->ReadString(cfg::kAppFile);
  // A configured name such as abc becomes GetAppDir() + "App/abc.bin"; an empty name adds nothing.
  if (!appFile.empty()) InsertAtTop(appCombo_, PathToQString(GetAppDir() + "App/" + appFile + ".bin"));
  m_bootCheck = ini_->ReadInt(cfg::kBootSelect);
  const std::string bootFile = ini_->ReadString(cfg::kBootFile);
  if (!bootFile.empty()) InsertAtTop(bootCombo_, PathToQString(GetAppDir() + "Boot/" + bootFile + ".bin"));
  SelectBaudEntry(baudCombo_, ini_->ReadInt(cfg::kBaudRate));
  m_efsCheck = ini_->ReadInt(cfg::kEraseEfs);
  m_esnCheck = ini_->ReadInt(cfg::kBackupEsn);
  m_rfCheck = ini_->ReadInt(cfg::kBackupRf);
  m_orvoNvCheck = ini_->ReadInt(cfg::kBackupOrvoNv);
}

void CDownloadPage::SetDefaults() {
  // ORVONV, EFS and the SPC controls are not among these, so without a configuration they keep
  // their earlier state; EFS was disabled by ApplyConfig.
  for (QWidget* w : std::initializer_list<QWidget*>{appCheck_, appCombo_, appBrowse_, bootCheck_, baudCombo_,
                                                    esnCheck_, rfCheck_})
    w->setEnabled(true);
  bootCombo_->setEnabled(false);
  bootBrowse_->setEnabled(false);
  // Defaults: app image ticked, boot image unticked with its combo and Browse disabled, EFS erase
  // ticked, no backups and the first baud entry.
  m_appCheck = 1;
  m_bootCheck = 0;
  baudCombo_->setCurrentIndex(0);
  m_efsCheck = 1;
  m_esnCheck = m_rfCheck = m_orvoNvCheck = 0;
}

void CDownloadPage::LoadRegistrySettings() {
  ReadCheckValues(pageKey_, {{"BACKUPESN", &m_esnCheck},
                             {"BACKUPRF", &m_rfCheck},
                             {"BACKUPORVONV", &m_orvoNvCheck},
                             {"ERASEEFS", &m_efsCheck}});
  // The combo and Browse follow the stored check only when a value was stored; otherwise they keep
  // what the configuration gave.
  if (ReadCheckValue(pageKey_, "APPSELECT", m_appCheck)) {
    appCombo_->setEnabled(m_appCheck);
    appBrowse_->setEnabled(m_appCheck);
  }
  if (ReadCheckValue(pageKey_, "BOOTSELECT", m_bootCheck)) {
    bootCombo_->setEnabled(m_bootCheck);
    bootBrowse_->setEnabled(m_bootCheck);
  }
}

void CDownloadPage::ApplySimpleMode() {
  // Only SoftwareType 2 together with Pages 1 collapses the page; any other pair returns at once.
  if (ini_->ReadInt(cfg::kSoftwareType) != 2 || ini_->ReadInt(cfg::kPages) != 1) return;
  HideForSimpleMode();
  LayoutSimpleMode();
}

void CDownloadPage::UpdateData(bool save) {
  ExchangeChecks(save, {{appCheck_, &m_appCheck},
                        {bootCheck_, &m_bootCheck},
                        {esnCheck_, &m_esnCheck},
                        {rfCheck_, &m_rfCheck},
                        {orvoNvCheck_, &m_orvoNvCheck},
                        {spcSwitch_, &m_spcSwitch},
                        {efsCheck_, &m_efsCheck}});
  // The SPC edit moves in the same direction as the checks.
  if (save) m_spc = spcEdit_->text();
  else spcEdit_->setText(m_spc);
}

void CDownloadPage::WriteCheck(const char* value, int state) { WriteCheckValue(pageKey_, value, state); }

void CDownloadPage::OnAppCheck() {
  // Reading every control first and writing them all back afterwards keeps members and controls in
  // step around the one change.
  UpdateData(true);
  appCombo_->setEnabled(m_appCheck);
  appBrowse_->setEnabled(m_appCheck);
  WriteCheck("APPSELECT", m_appCheck);
  UpdateData(false);
}

void CDownloadPage::OnBootCheck() {
  UpdateData(true);
  bootCombo_->setEnabled(m_bootCheck);
  bootBrowse_->setEnabled(m_bootCheck);
  WriteCheck("BOOTSELECT", m_bootCheck);
  UpdateData(false);
}

void CDownloadPage::OnEfsCheck() {
  // EFS reads only its own box instead of doing a full UpdateData.
  m_efsCheck = Checked(efsCheck_);
  FollowEraseCheck(m_efsCheck, AnyBackup(), false);
  WriteCheck("ERASEEFS", m_efsCheck);
}

void CDownloadPage::FollowNvChecks(bool wantsSpc) {
  // SPC is wanted only while EFS erase is off: with EFS ticked, ticking a backup passes false.
  FollowBackupChecks(wantsSpc && !m_efsCheck, AnyBackup(), spcRules_.readBeforeOff);
}

void CDownloadPage::OnEsnCheck() {
  m_esnCheck = Checked(esnCheck_);
  // Where esnAlone is off, a ticked ORVONV also counts: ESN 0 with ORVONV 1 still passes true.
  FollowNvChecks(m_esnCheck || (!spcRules_.esnAlone && m_orvoNvCheck));
  WriteCheck("BACKUPESN", m_esnCheck);
}

void CDownloadPage::OnRfCheck() {
  m_rfCheck = Checked(rfCheck_);
  FollowNvChecks(m_rfCheck || m_orvoNvCheck);
  WriteCheck("BACKUPRF", m_rfCheck);
}

void CDownloadPage::OnOrvoNvCheck() {
  m_orvoNvCheck = Checked(orvoNvCheck_);
  FollowNvChecks(m_rfCheck || m_orvoNvCheck);
  WriteCheck("BACKUPORVONV", m_orvoNvCheck);
}

void CDownloadPage::OnBrowseApp() {
  const QString path = ChooseOpenFile(this, 154, "bin");
  // A cancelled dialog gives an empty path and changes nothing.
  if (!path.isEmpty()) AddChosenPath(appCombo_, path);
}

void CDownloadPage::OnBrowseBoot() {
  const QString path = ChooseOpenFile(this, 154, "bin");
  if (!path.isEmpty()) AddChosenPath(bootCombo_, path);
}

bool CDownloadPage::ChosenImage(const QComboBox* combo, int noneText, int missingText, std::string& path) {
  // No selection warns with noneText; path is written once a selection exists, even when the file
  // then turns out to be missing.
  if (combo->currentIndex() < 0) {
    Warn(noneText);
    return false;
  }
  path = QStringToPath(combo->currentText());
  if (!FileExists(path)) {
    Warn(missingText);
    return false;
  }
  return true;
}

std::shared_ptr<CDownloadThread> CDownloadPage::CreateWorker(const std::string& port, const std::string& type,
                                                             const plat::MailboxPtr& owner) {
  // Each row's worker is a CNormalDlThread for its port and type, with the owner's mailbox.
  return std::make_shared<CNormalDlThread>(port, type, owner);
}

void CDownloadPage::StartRow(int row) {
  UpdateData(true);
  // ResetRow runs before any check, so it still runs when the start is then refused.
  ResetRow(row);
  DownloadParam dp;
  dp.baud = BaudRateOf(baudCombo_);
  // SetRamLoader can stop the start before the images are checked.
  if (!SetRamLoader(dp)) return;
  std::string appPath, bootPath;
  if (m_appCheck && !ChosenImage(appCombo_, 213, 179, appPath)) return;
  if (m_bootCheck && !ChosenImage(bootCombo_, 214, 178, bootPath)) return;
  UpdateData(true);
  // An empty SPC falls back to DefaultSPC() and the member keeps it, so a later UpdateData(false)
  // shows it in the edit.
  if (m_spc.isEmpty()) m_spc = QString::fromStdString(DefaultSPC());

  dp.appPath = appPath;
  dp.bootPath = bootPath;
  dp.eraseEFS = m_efsCheck;
  // Without a configuration the three flags are 0.
  dp.CHECKSUM = ini_ ? ini_->ReadInt(cfg::kCheckSum) : 0;
  dp.NEWBOOT = ini_ ? ini_->ReadInt(cfg::kNewBoot) : 0;
  dp.CHECKMATCH = ini_ ? ini_->ReadInt(cfg::kCheckMatch) : 0;
  NvParam nv;
  nv.backupESN = m_esnCheck;
  nv.backupRF = m_rfCheck;
  nv.backupORVONV = m_orvoNvCheck;
  // QCN backup is always off from this page.
  nv.backupQCN = 0;
  nv.SPC = m_spc.toStdString();

  // The static cast holds only because CreateWorker makes every row's worker a CNormalDlThread.
  auto worker = std::static_pointer_cast<CNormalDlThread>(Worker(row));
  worker->SetNVOptions(nv);
  worker->SetParams(dp);
  worker->Start();
  worker->SetPriority(THREAD_PRIORITY_BELOW_NORMAL);
}

bool CDownloadPage::CheckStartAll() {
  UpdateData(true);
  const struct {
    int check;
    const QComboBox* combo;
    int noneText, missingText;
  } images[] = {{m_appCheck, appCombo_, 213, 179}, {m_bootCheck, bootCombo_, 214, 178}};
  for (const auto& image : images) {
    if (!image.check) continue;
    // No selection reads as an empty text, and an empty selected text is refused the same way.
    const QString text = image.combo->currentIndex() < 0 ? QString() : image.combo->currentText();
    if (text.isEmpty()) {
      Warn(image.noneText);
      return false;
    }
    if (!FileExists(QStringToPath(text))) {
      Warn(image.missingText);
      return false;
    }
  }
  return true;
}

void CDownloadPage::SaveOnDestroy() {
  // The histories go back under the same keys the constructor built.
  SaveFileList(appCombo_, appFileList_);
  SaveFileList(bootCombo_, bootFileList_);
}
