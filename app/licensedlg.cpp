/*
 * The license page of the wizard. It creates its static texts, text box, radio buttons and skinned
 * buttons by control id, and fills them from resource texts and License.txt. Next is enabled only
 * while the agree radio is chosen. m_disagree mirrors the disagree radio, and DoDataExchange moves
 * it and the texts between the members and the controls.
 */
#include "app/licensedlg.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "app/buttonst.h"
#include "app/qtcommon/dlu.h"
#include "app/skin.h"
#include "app/uitext.h"
#include "app/wizardpieces.h"
#include "app/wizardtext.h"
#include "engine/common/appfolder.h"

CLicenseDlg::CLicenseDlg(QWidget* parent) : CMyDialog(150, parent) {}

void CLicenseDlg::InitTransparentControls() {
  // The title, subtitle and both radio buttons are drawn transparently over the page background.
  for (int id : {1098, 1099, 1100, 1101}) controls_.AddTransparent(id);
}

void CLicenseDlg::CreateControls() {
  controls_.AddStatic(this, 1098, 134, 14, 161, 25);
  controls_.AddStatic(this, 1099, 107, 47, 192, 20);
  controls_.Add(1102, NewTextBox(this, 107, 65, 192, 82));
  // Radio 1100 (agree) sits at y 154 and radio 1101 (disagree) at y 168, with the widths given
  // here.
  for (auto [id, y, w] : {std::tuple{1100, 154, 159}, std::tuple{1101, 168, 174}}) {
    auto* radio = new QRadioButton(this);
    radio->setGeometry(DluRect(113, y, w, 10));
    controls_.Add(id, radio);
  }
  controls_.AddButton(this, 1067, 165, 193, 62, 19);
  controls_.AddButton(this, 1083, 238, 193, 61, 19);
  connect(AgreeRadio(), &QRadioButton::clicked, this, [this] { OnAgree(); });
  connect(DisagreeRadio(), &QRadioButton::clicked, this, [this] { OnDisagree(); });
  connect(NextButton(), &QPushButton::clicked, this, [this] { OnNext(); });
  connect(Button(controls_, 1083), &QPushButton::clicked, this, [this] { OnExitWizard(); });
}

bool CLicenseDlg::OnInitDialog() {
  CMyDialog::OnInitDialog();
  // Skin icons 158 (next) and 157 (cancel) go on the two buttons.
  SetButton(controls_, 1067, 158, 513);
  SetButton(controls_, 1083, 157, 516);
  m_title = ResText(500);
  m_subtitle = ResText(501);
  AgreeRadio()->setText(ResText(502));
  DisagreeRadio()->setText(ResText(503));
  // The page opens in the disagree state: Next is disabled, and m_disagree = 1 checks the disagree
  // radio when UpdateData(false) runs.
  NextButton()->setEnabled(false);
  m_disagree = 1;
  LoadLicenseText();
  UpdateData(false);
  return true;
}

void CLicenseDlg::DoDataExchange(bool save) {
  if (save) {
    // Saving reads back only the radio state; the title, subtitle and license text only flow out
    // to the controls.
    m_disagree = DisagreeRadio()->isChecked() ? 1 : 0;
    return;
  }
  controls_.SetText(1098, m_title);
  controls_.SetText(1099, m_subtitle);
  SetCheck(DisagreeRadio(), m_disagree != 0);
  controls_.SetText(1102, m_license);
}

// Skin bitmap 160 is stretched into a 50 by 50 square at (150, 20).
void CLicenseDlg::DrawExtraBitmaps(QPainter& p) { StretchBitmap(p, SkinBitmap(160), QRect(150, 20, 50, 50)); }

// Only Next (1067) and Exit (1083) repaint over the page background.
void CLicenseDlg::UpdateButtons() { TakeUpBackground(controls_, {1067, 1083}, Background()); }

void CLicenseDlg::OnAgree() {
  NextButton()->setEnabled(true);
  m_disagree = 0;
}

void CLicenseDlg::OnDisagree() {
  NextButton()->setEnabled(false);
  m_disagree = 1;
}

void CLicenseDlg::LoadLicenseText() { m_license = LoadWizardText(GetAppDir() + "License.txt"); }

CButtonST* CLicenseDlg::NextButton() const { return Button(controls_, 1067); }
// A null result means control 1100 is not a radio button.
QRadioButton* CLicenseDlg::AgreeRadio() const { return dynamic_cast<QRadioButton*>(GetDlgItem(1100)); }
QRadioButton* CLicenseDlg::DisagreeRadio() const { return dynamic_cast<QRadioButton*>(GetDlgItem(1101)); }
