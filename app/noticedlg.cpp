/*
 * Builds the wizard's notice page: two see-through captions, a text box holding the program
 * folder's Readme.txt, and Next and Exit buttons that show the following page or the exit box. The
 * text is loaded once at initialisation and reaches the box only when members go to controls.
 */
#include "app/noticedlg.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "app/buttonst.h"
#include "app/uitext.h"
#include "app/wizardpieces.h"
#include "app/wizardtext.h"
#include "engine/common/appfolder.h"

CNoticeDlg::CNoticeDlg(QWidget* parent) : CMyDialog(1097, parent) {}

void CNoticeDlg::InitTransparentControls() {
  for (int id : {1105, 1106}) controls_.AddTransparent(id);
}

void CNoticeDlg::CreateControls() {
  controls_.AddStatic(this, 1105, 105, 23, 121, 8);
  controls_.AddStatic(this, 1106, 191, 56, 25, 8);
  controls_.Add(1104, NewTextBox(this, 107, 75, 192, 100));
  controls_.AddButton(this, 1103, 165, 193, 62, 19);
  controls_.AddButton(this, 1083, 238, 193, 61, 19);
  connect(Button(controls_, 1103), &QPushButton::clicked, this, [this] { OnNext(); });
  connect(Button(controls_, 1083), &QPushButton::clicked, this, [this] { OnExitWizard(); });
}

bool CNoticeDlg::OnInitDialog() {
  CMyDialog::OnInitDialog();
  SetButton(controls_, 1103, 158, 513);
  SetButton(controls_, 1083, 157, 516);
  LoadReadmeText();
  controls_.SetText(1105, ResText(504));
  controls_.SetText(1106, ResText(505));
  // The base filled the box before the notice was loaded, so members go to controls again here.
  UpdateData(false);
  return true;
}

void CNoticeDlg::DoDataExchange(bool save) {
  if (!save) controls_.SetText(1104, m_notice);
}

void CNoticeDlg::UpdateButtons() { TakeUpBackground(controls_, {1103, 1083}, Background()); }

void CNoticeDlg::LoadReadmeText() { m_notice = LoadWizardText(GetAppDir() + "Readme.txt"); }
