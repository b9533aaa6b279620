/*
 * Builds the completion page as template 1098. It has a see-through static 1091 for the version
 * text and a transparent Finish button 1105 with an icon and a hover tint of 30. Finish closes the
 * wizard window.
 */
#include "app/completedlg.h"

#include <QLabel>

#include "app/buttonst.h"
#include "app/icons.h"
#include "app/skin.h"
#include "app/uitext.h"
#include "app/wizardpieces.h"
#include "platform/text.h"

CCompleteDlg::CCompleteDlg(QWidget* parent) : CMyDialog(1098, parent) {}

void CCompleteDlg::InitTransparentControls() { controls_.AddTransparent(1091); }

void CCompleteDlg::CreateControls() {
  controls_.AddStatic(this, 1091, 123, 87, 200, 8);
  controls_.AddButton(this, 1105, 238, 193, 61, 19);
  connect(FinishButton(), &QPushButton::clicked, this, [this] { OnFinish(); });
}

bool CCompleteDlg::OnInitDialog() {
  CMyDialog::OnInitDialog();
  CButtonST* finish = FinishButton();
  finish->SetIcon(SkinIcon(159));
  finish->OffsetColor(CButtonST::BTNST_COLOR_BK_IN, 30);
  finish->DrawTransparent(true);
  finish->setText(ResText(517));
  return true;
}

void CCompleteDlg::UpdateButtons() { TakeUpBackground(controls_, {1105}, Background()); }

void CCompleteDlg::SetNewVersion(const std::string& version) {
  controls_.SetText(1091, ResText(512) + QString::fromStdString(plat::DecodeText(version)));
}

void CCompleteDlg::OnFinish() {
  // The host's close() is not spontaneous, so CCommonDlg::closeEvent accepts it and ends the
  // wizard's exec.
  if (QWidget* host = parentWidget()) host->close();
}

CButtonST* CCompleteDlg::FinishButton() const { return Button(controls_, 1105); }
// Null when control 1091 is missing or is not a label.
QLabel* CCompleteDlg::VersionText() const { return dynamic_cast<QLabel*>(GetDlgItem(1091)); }
