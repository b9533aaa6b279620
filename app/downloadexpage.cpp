/*
 * Extends the download page with a RAM row: a check, a read-only path edit and a Browse button,
 * placed above the image rows, which kExtendForm moves down to make room. The check state and path
 * live in m_ramFile and m_ramPath and are read and stored under the page key. SetRamLoader and
 * CheckStartAll use them when rows start.
 */
#include "app/downloadexpage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/filedialogs.h"
#include "app/pagecontrols.h"
#include "app/textfit.h"
#include "app/uitext.h"
#include "engine/common/downloadparam.h"
#include "engine/common/filehelpers.h"
#include "engine/common/registryvalues.h"

namespace {

// Dialog-unit layout like the Single form, except the app and boot rows start at y 36 and 57
// instead of 5 and 29, so the RAM row fits at y 13 to 15.
const CDownloadPage::Form kExtendForm = {
    {480, 300},
    {23, 36, 54, 13},   {88, 36, 267, 85},  {365, 34, 48, 16},  {22, 57, 55, 13},  {88, 56, 267, 88},
    {365, 55, 48, 15},  {10, 77, 54, 24},   {66, 74, 46, 27},   {69, 84, 40, 41},  {114, 74, 122, 27},
    {118, 86, 47, 10},  {168, 86, 21, 10},  {195, 86, 36, 10},  {237, 78, 76, 23}, {315, 74, 41, 27},
    {318, 86, 37, 9},   {358, 74, 50, 27},  {361, 84, 30, 12},  {396, 86, 10, 10}, {10, 107, 383, 186},
};

constexpr char kRamSelect[] = "RAMSELECT";
constexpr char kRamPath[] = "Ram path";

}  // namespace

// Here ticking ESN/MEID looks at its own state alone, and the switch goes
// off without reading the controls first.
CDownloadExPage::CDownloadExPage(QWidget* parent) : CDownloadPage(parent, kRegExDownloadPage, {true, false}) {}

CDownloadExPage::~CDownloadExPage() = default;

void CDownloadExPage::BuildControls() {
  CreateControls(kExtendForm);
  ramCheck_ = TextLeftCheck(this);
  ramCheck_->setText("RamFile:");
  Place(ramCheck_, 22, 15, 55, 13);
  ramEdit_ = new QLineEdit(this);
  ramEdit_->setReadOnly(true);
  Place(ramEdit_, 88, 13, 268, 17);
  ramBrowse_ = new QPushButton(this);
  Place(ramBrowse_, 365, 13, 48, 15);
  TightenCheck(ramCheck_);
  connect(ramCheck_, &QCheckBox::clicked, this, [this] { OnRamCheck(); });
  connect(ramBrowse_, &QPushButton::clicked, this, [this] { OnBrowseRam(); });
}

void CDownloadExPage::SetTexts() {
  CDownloadPage::SetTexts();
  ramCheck_->setText(ResText(258));
  ramBrowse_->setText(ResText(135));
  FitToText(ramCheck_);
}

void CDownloadExPage::ApplyInterface() {
  ramCheck_->setEnabled(true);
  // Browse starts disabled; LoadRegistrySettings, which InitPage runs later, enables it when
  // RAMSELECT was stored ticked.
  ramBrowse_->setEnabled(false);
  CDownloadPage::ApplyInterface();
}

void CDownloadExPage::LoadRegistrySettings() {
  CDownloadPage::LoadRegistrySettings();
  std::string text;
  // Each value is taken only when its read succeeds; otherwise the member keeps what it held.
  if (RegReadString(PageKey(), kRamPath, text)) m_ramPath = PathToQString(text);
  if (ReadCheckValue(PageKey(), kRamSelect, m_ramFile)) ramBrowse_->setEnabled(m_ramFile);
}

void CDownloadExPage::UpdateData(bool save) {
  CDownloadPage::UpdateData(save);
  if (save) {
    m_ramFile = Checked(ramCheck_);
    // The edit is read-only, so its text changes only through OnBrowseRam or the stored path.
    m_ramPath = ramEdit_->text();
  } else {
    ramCheck_->setChecked(m_ramFile != 0);
    ramEdit_->setText(m_ramPath);
  }
}

void CDownloadExPage::OnRamCheck() {
  UpdateData(true);
  ramBrowse_->setEnabled(m_ramFile);
  WriteCheck(kRamSelect, m_ramFile);
  UpdateData(false);
}

void CDownloadExPage::OnBrowseRam() {
  const QString path = ChooseOpenFile(this, 154, "bin");
  // A cancelled dialog returns an empty path and leaves the current one in place.
  if (path.isEmpty()) return;
  ramEdit_->setText(path);
  m_ramPath = path;
}

bool CDownloadExPage::SetRamLoader(DownloadParam& dp) {
  // Unticked, the row starts without a RAM loader; ticked with no path, it warns with 256 and the
  // row does not start.
  if (!m_ramFile) return true;
  if (m_ramPath.isEmpty()) {
    Warn(256);
    return false;
  }
  dp.ramPath = QStringToPath(m_ramPath);
  return true;
}

bool CDownloadExPage::CheckStartAll() {
  if (!CDownloadPage::CheckStartAll()) return false;
  if (!m_ramFile) return true;
  if (m_ramPath.isEmpty()) {
    Warn(256);
    return false;
  }
  if (!FileExists(QStringToPath(m_ramPath))) {
    Warn(177);
    return false;
  }
  return true;
}

void CDownloadExPage::SaveOnDestroy() {
  CDownloadPage::SaveOnDestroy();
  SaveRamPath();
}

void CDownloadExPage::SaveRamPath() {
  // An empty path keeps the one stored last.
  if (!m_ramPath.isEmpty()) RegWriteString(PageKey(), kRamPath, QStringToPath(m_ramPath));
}
