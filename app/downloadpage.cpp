#include "app/downloadpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "app/qtcommon/dlu.h"
#include "app/filehistory.h"
#include "app/listctrlex.h"
#include "app/uitext.h"
#include "engine/common/appfolder.h"
#include "engine/common/configcode.h"
#include "engine/common/configkeys.h"
#include "engine/common/filehelpers.h"
#include "engine/common/inifile.h"
#include "engine/common/registryvalues.h"
#include "engine/worker/normaldlthread.h"

namespace {

const std::string kAppFileList = std::string(kRegDownloadPage) + "\\AppFileList";
const std::string kBootFileList = std::string(kRegDownloadPage) + "\\BootFileList";
const char* const kBaudRates[] = {"460800", "115200", "230400", "38400"};
constexpr int kDefaultBaud = 460800;

int Checked(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

// A check box whose text stands left of the box.
QCheckBox* TextLeftCheck(QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setLayoutDirection(Qt::RightToLeft);
  return box;
}

void Place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(DluRect(x, y, width, height)); }

// A drop-down keeps its own height; the template's height is its list's.
void PlaceCombo(QComboBox* c, int x, int y, int width) {
  c->setGeometry(QRect(DluX(x), DluY(y), DluX(x + width) - DluX(x), c->sizeHint().height()));
}

// "text(*.a;*.b)|*.a;*.b|" as a filter of the file dialog.
QString FileFilter(const QString& windowsFilter) {
  const QStringList parts = windowsFilter.split('|', Qt::SkipEmptyParts);
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << QString("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
  return filters.join(";;");
}

}  // namespace

CDownloadPage::CDownloadPage(QWidget* parent) : CDownloadPageBase(parent) {}

CDownloadPage::~CDownloadPage() = default;

bool CDownloadPage::OnInitDialog() {
  CreateControls();
  InitPage();
  InitList();
  UpdateData(false);
  return true;
}

void CDownloadPage::CreateControls() {
  setFont(QFont("Arial", 8));
  resize(DluX(480), DluY(300));

  appCheck_ = TextLeftCheck(this);
  Place(appCheck_, 5, 5, 60, 18);
  appCombo_ = new QComboBox(this);
  PlaceCombo(appCombo_, 69, 8, 300);
  appBrowse_ = new QPushButton(this);
  Place(appBrowse_, 381, 5, 49, 18);
  bootCheck_ = TextLeftCheck(this);
  Place(bootCheck_, 5, 29, 60, 18);
  bootCombo_ = new QComboBox(this);
  PlaceCombo(bootCombo_, 69, 32, 300);
  bootBrowse_ = new QPushButton(this);
  Place(bootBrowse_, 381, 29, 49, 18);

  refresh_ = new QPushButton(this);
  Place(refresh_, 4, 53, 56, 27);
  baudGroup_ = new QGroupBox(this);
  Place(baudGroup_, 63, 49, 47, 31);
  baudCombo_ = new QComboBox(this);
  baudCombo_->setEditable(true);
  baudCombo_->setInsertPolicy(QComboBox::NoInsert);
  for (const char* rate : kBaudRates) baudCombo_->addItem(rate);
  PlaceCombo(baudCombo_, 67, 61, 40);
  backupGroup_ = new QGroupBox(this);
  Place(backupGroup_, 116, 49, 124, 31);
  esnCheck_ = new QCheckBox(this);
  Place(esnCheck_, 120, 62, 48, 10);
  rfCheck_ = new QCheckBox(this);
  Place(rfCheck_, 173, 62, 24, 10);
  orvoNvCheck_ = new QCheckBox("ORVONV", this);
  Place(orvoNvCheck_, 200, 62, 36, 10);
  startAll_ = new QPushButton(this);
  Place(startAll_, 246, 53, 77, 27);
  eraseGroup_ = new QGroupBox(this);
  Place(eraseGroup_, 329, 49, 45, 31);
  efsCheck_ = new QCheckBox("EFS", this);
  Place(efsCheck_, 333, 61, 40, 13);
  spcGroup_ = new QGroupBox("SPC", this);
  Place(spcGroup_, 380, 49, 50, 31);
  spcEdit_ = new QLineEdit(this);
  spcEdit_->setMaxLength(6);
  spcEdit_->setEnabled(false);
  Place(spcEdit_, 384, 59, 31, 16);
  spcSwitch_ = new QCheckBox(this);
  spcSwitch_->setEnabled(false);
  Place(spcSwitch_, 418, 62, 9, 10);

  list_ = new CListCtrlEx(this);
  Place(list_, 1, 83, 429, 217);

  for (QCheckBox* box : {appCheck_, bootCheck_, esnCheck_, rfCheck_, orvoNvCheck_, efsCheck_})
    box->setStyleSheet("QCheckBox { spacing: 3px; }");

  connect(appCheck_, &QCheckBox::clicked, this, [this] { OnAppCheck(); });
  connect(bootCheck_, &QCheckBox::clicked, this, [this] { OnBootCheck(); });
  connect(efsCheck_, &QCheckBox::clicked, this, [this] { OnEfsCheck(); });
  connect(esnCheck_, &QCheckBox::clicked, this, [this] { OnEsnCheck(); });
  connect(rfCheck_, &QCheckBox::clicked, this, [this] { OnRfCheck(); });
  connect(orvoNvCheck_, &QCheckBox::clicked, this, [this] { OnOrvoNvCheck(); });
  connect(spcSwitch_, &QCheckBox::clicked, this, [this] { OnSpcSwitch(); });
  connect(appBrowse_, &QPushButton::clicked, this, [this] { OnBrowseApp(); });
  connect(bootBrowse_, &QPushButton::clicked, this, [this] { OnBrowseBoot(); });
  connect(startAll_, &QPushButton::clicked, this, [this] { OnStartAll(); });
  connect(refresh_, &QPushButton::clicked, this, [this] { OnRefresh(); });
}

void CDownloadPage::InitPage() {
  LoadFileList(appCombo_, kAppFileList);
  LoadFileList(bootCombo_, kBootFileList);
  SetTexts();
  ApplyConfig();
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
}

void CDownloadPage::ApplyConfig() {
  efsCheck_->setEnabled(false);
  startAll_->setFont(cellFont_);
  refresh_->setFont(cellFont_);
  startAll_->setEnabled(true);
  refresh_->setEnabled(true);
  if (CheckConfigFileCode(GetAppDir() + "config.ini")) ApplySettings();
  else SetDefaults();
}

void CDownloadPage::ApplySettings() {
  ApplyInterface();
  ApplyFunction();
}

void CDownloadPage::ApplyInterface() {
  if (!ini_) return;
  const auto on = [this](const cfg::IntKey& k) { return ini_->ReadInt(k) != 0; };
  appCheck_->setEnabled(on(cfg::kAppCheck));
  appCombo_->setEnabled(on(cfg::kAppCombo));
  appBrowse_->setEnabled(on(cfg::kAppButton));
  bootCheck_->setEnabled(on(cfg::kBootCheck));
  bootCombo_->setEnabled(on(cfg::kBootCombo));
  bootBrowse_->setEnabled(on(cfg::kBootButton));
  baudCombo_->setEnabled(on(cfg::kBaudRateBox));
  esnCheck_->setEnabled(on(cfg::kEsnCheck));
  rfCheck_->setEnabled(on(cfg::kRfCheck));
  orvoNvCheck_->setEnabled(on(cfg::kOrvoNvCheck));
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
  if (!appFile.empty()) InsertAtTop(appCombo_, PathToQString(GetAppDir() + "App/" + appFile + ".bin"));
  m_bootCheck = ini_->ReadInt(cfg::kBootSelect);
  const std::string bootFile = ini_->ReadString(cfg::kBootFile);
  if (!bootFile.empty()) InsertAtTop(bootCombo_, PathToQString(GetAppDir() + "Boot/" + bootFile + ".bin"));
  const int baud = ini_->ReadInt(cfg::kBaudRate);
  baudCombo_->setCurrentIndex(baud >= 0 && baud < baudCombo_->count() ? baud : -1);
  m_efsCheck = ini_->ReadInt(cfg::kEraseEfs);
  m_esnCheck = ini_->ReadInt(cfg::kBackupEsn);
  m_rfCheck = ini_->ReadInt(cfg::kBackupRf);
  m_orvoNvCheck = ini_->ReadInt(cfg::kBackupOrvoNv);
}

void CDownloadPage::SetDefaults() {
  for (QWidget* w : std::initializer_list<QWidget*>{appCheck_, appCombo_, appBrowse_, bootCheck_, baudCombo_,
                                                    esnCheck_, rfCheck_})
    w->setEnabled(true);
  bootCombo_->setEnabled(false);
  bootBrowse_->setEnabled(false);
  m_appCheck = 1;
  m_bootCheck = 0;
  baudCombo_->setCurrentIndex(0);
  m_efsCheck = 1;
  m_esnCheck = m_rfCheck = m_orvoNvCheck = 0;
}

void CDownloadPage::LoadRegistrySettings() {
  struct Value {
    const char* name;
    int* member;
  } values[] = {{"BACKUPESN", &m_esnCheck},   {"BACKUPRF", &m_rfCheck},   {"BACKUPORVONV", &m_orvoNvCheck},
                {"ERASEEFS", &m_efsCheck},    {"APPSELECT", &m_appCheck}, {"BOOTSELECT", &m_bootCheck}};
  for (const Value& v : values) {
    std::string text;
    if (!RegReadString(kRegDownloadPage, v.name, text)) continue;
    *v.member = text == "1" ? 1 : 0;
    if (v.member == &m_appCheck) {
      appCombo_->setEnabled(m_appCheck);
      appBrowse_->setEnabled(m_appCheck);
    } else if (v.member == &m_bootCheck) {
      bootCombo_->setEnabled(m_bootCheck);
      bootBrowse_->setEnabled(m_bootCheck);
    }
  }
}

void CDownloadPage::ApplySimpleMode() {
  if (ini_->ReadInt(cfg::kSoftwareType) != 2 || ini_->ReadInt(cfg::kPages) != 1) return;
  HideForSimpleMode();
  LayoutSimpleMode();
}

void CDownloadPage::HideForSimpleMode() {
  for (QObject* child : children()) {
    auto* w = dynamic_cast<QWidget*>(child);
    if (w && w != list_ && w != refresh_) w->hide();
  }
}

void CDownloadPage::UpdateData(bool save) {
  struct Pair {
    QCheckBox* box;
    int* member;
  } pairs[] = {{appCheck_, &m_appCheck}, {bootCheck_, &m_bootCheck},     {esnCheck_, &m_esnCheck},
               {rfCheck_, &m_rfCheck},   {orvoNvCheck_, &m_orvoNvCheck}, {spcSwitch_, &m_spcSwitch},
               {efsCheck_, &m_efsCheck}};
  for (const Pair& p : pairs) {
    if (save) *p.member = Checked(p.box);
    else p.box->setChecked(*p.member != 0);
  }
  if (save) m_spc = spcEdit_->text();
  else spcEdit_->setText(m_spc);
}

void CDownloadPage::WriteCheck(const char* value, int state) { RegWriteString(kRegDownloadPage, value, state ? "1" : "0"); }

void CDownloadPage::OnAppCheck() {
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
  m_efsCheck = Checked(efsCheck_);
  if (m_efsCheck) {
    spcSwitch_->setEnabled(false);
    spcEdit_->setEnabled(false);
    m_spcSwitch = 0;
    UpdateData(false);
  } else if (m_esnCheck || m_rfCheck || m_orvoNvCheck) {
    spcSwitch_->setEnabled(true);
    spcEdit_->setEnabled(true);
  }
  WriteCheck("ERASEEFS", m_efsCheck);
}

void CDownloadPage::FollowNvChecks(bool wantsSpc) {
  if (wantsSpc && !m_efsCheck) {
    spcSwitch_->setEnabled(true);
  } else if (!m_esnCheck && !m_rfCheck && !m_orvoNvCheck) {
    UpdateData(true);
    spcSwitch_->setEnabled(false);
    spcEdit_->setEnabled(false);
    m_spcSwitch = 0;
    UpdateData(false);
  }
}

void CDownloadPage::OnEsnCheck() {
  m_esnCheck = Checked(esnCheck_);
  FollowNvChecks(m_esnCheck || m_orvoNvCheck);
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

void CDownloadPage::OnSpcSwitch() {
  m_spcSwitch = m_spcSwitch == 1 ? 0 : 1;
  spcEdit_->setEnabled(m_spcSwitch);
  spcEdit_->clear();
}

void CDownloadPage::OnBrowseApp() {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), FileFilter(ResText(154)));
  if (!path.isEmpty()) AddChosenPath(appCombo_, path);
}

void CDownloadPage::OnBrowseBoot() {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), FileFilter(ResText(154)));
  if (!path.isEmpty()) AddChosenPath(bootCombo_, path);
}

int CDownloadPage::BaudRate() const {
  // The rate the box shows, chosen or typed; a box that shows no rate
  // (nothing chosen, or no number typed) gives the usual 460800.
  const std::string text = baudCombo_->currentText().trimmed().toStdString();
  const long rate = std::strtol(text.c_str(), nullptr, 10);
  return rate > 0 && rate <= 0x7FFFFFFF ? static_cast<int>(rate) : kDefaultBaud;
}

bool CDownloadPage::ChosenImage(const QComboBox* combo, int noneText, int missingText, std::string& path) {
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
  return std::make_shared<CNormalDlThread>(port, type, owner);
}

void CDownloadPage::StartRow(int row) {
  UpdateData(true);
  ResetRow(row);
  DownloadParam dp;
  dp.baud = BaudRate();
  std::string appPath, bootPath;
  if (m_appCheck && !ChosenImage(appCombo_, 213, 179, appPath)) return;
  if (m_bootCheck && !ChosenImage(bootCombo_, 214, 178, bootPath)) return;
  UpdateData(true);
  if (m_spc.isEmpty()) m_spc = kDefaultSPC;

  dp.appPath = appPath;
  dp.bootPath = bootPath;
  dp.eraseEFS = m_efsCheck;
  dp.CHECKSUM = ini_ ? ini_->ReadInt(cfg::kCheckSum) : 0;
  dp.NEWBOOT = ini_ ? ini_->ReadInt(cfg::kNewBoot) : 0;
  dp.CHECKMATCH = ini_ ? ini_->ReadInt(cfg::kCheckMatch) : 0;
  NvParam nv;
  nv.backupESN = m_esnCheck;
  nv.backupRF = m_rfCheck;
  nv.backupORVONV = m_orvoNvCheck;
  nv.backupQCN = 0;
  nv.SPC = m_spc.toStdString();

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
  SaveFileList(appCombo_, kAppFileList);
  SaveFileList(bootCombo_, kBootFileList);
}
