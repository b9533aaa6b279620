/*
 * Drives the update wizard in tests. WizardHarness links COM numbers to pseudo-terminals in the
 * test folder's port table, builds and shows the wizard without a modal loop, and has the update
 * page make ScriptedWorker objects that get the harness's body and are kept in workers. BoxWatcher
 * polls every 2 ms for a visible modal CSkinBox, records its caption, texts and error colour, then
 * clicks its answer button. ProcessEndCatcher records end codes in place of ending the process
 * while it lives. Open must come before License, Notice, Update or Complete, which look pages up
 * in the built wizard.
 */
#include "app/tests/wizardfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/buttonst.h"
#include "app/colorstatic.h"
#include "app/processend.h"
#include "platform/porttable.h"

// The timer only fires while events are handled, for example inside WaitFor or a box's own exec
// loop; a box whose answer id names no button is not clicked and can be recorded again on later
// ticks.
BoxWatcher::BoxWatcher(int answerId) : answer_(answerId) {
  timer_.setInterval(2);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* box = dynamic_cast<CSkinBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    // fail is true only when the box is a CFailDlg.
    BoxSeen s{dynamic_cast<CFailDlg*>(box) != nullptr, box->windowTitle(), {}, 0};
    // Only these ids are probed; an id the box lacks adds no entry to texts.
    for (int id : {1082, 1083, 1098, 1107, 1108, 1109}) {
      QWidget* w = box->GetDlgItem(id);
      if (auto* label = dynamic_cast<QLabel*>(w)) s.texts[id] = label->text();
      if (auto* button = dynamic_cast<QAbstractButton*>(w)) s.texts[id] = button->text();
      if (auto* colour = dynamic_cast<CColorStatic*>(w)) s.errorColour = colour->GetTextColor();
    }
    seen.push_back(s);
    // The click comes after recording, so seen holds the box as it was shown.
    if (auto* button = dynamic_cast<QAbstractButton*>(box->GetDlgItem(answer_))) QTest::mouseClick(button, Qt::LeftButton);
  });
  timer_.start();
}

ProcessEndCatcher::ProcessEndCatcher() {
  SetProcessEndForTesting([this](int code) { codes.push_back(code); });
}

// Leaves no hook set, whatever was set before, so two catchers must not overlap.
ProcessEndCatcher::~ProcessEndCatcher() { SetProcessEndForTesting(nullptr); }

// folder is built before the ports are linked, because LinkPort writes into its port directory.
WizardHarness::WizardHarness(const ConfigKeys& keys, std::vector<int> ports) : folder(keys) {
  for (int com : ports) LinkPort(com);
}

WizardHarness::~WizardHarness() {
  // The wizard is reset explicitly because, by member order, workers would otherwise be destroyed
  // before it.
  for (auto& w : workers) w->Wait(5000);
  wizard.reset();
}

void WizardHarness::Open() {
  wizard = std::make_unique<CCommonDlg>();
  wizard->OnInitDialog();
  // Must be set before Begin is pressed, since CreateWorker consults the factory only when a run
  // starts.
  Update()->SetWorkerFactory([this](const std::string& port, const std::string& type, const plat::MailboxPtr& owner) {
    auto w = std::make_shared<ScriptedWorker>(port, type, owner);
    w->SetBody(body);
    workers.push_back(w);
    return w;
  });
  wizard->show();
  (void)QTest::qWaitForWindowExposed(wizard.get());
}

CLicenseDlg* WizardHarness::License() const { return dynamic_cast<CLicenseDlg*>(wizard->FindPage(150)); }
CNoticeDlg* WizardHarness::Notice() const { return dynamic_cast<CNoticeDlg*>(wizard->FindPage(1097)); }
CUpdateDlg* WizardHarness::Update() const { return dynamic_cast<CUpdateDlg*>(wizard->FindPage(1099)); }
CCompleteDlg* WizardHarness::Complete() const { return dynamic_cast<CCompleteDlg*>(wizard->FindPage(1098)); }

void WizardHarness::Click(QAbstractButton* button) {
  // A radio button is clicked on its mark; a push button anywhere.
  const bool radio = dynamic_cast<QRadioButton*>(button) != nullptr;
  // A null QPoint makes QTest click the centre; a radio button is clicked 6 pixels from its left
  // edge, at half its height.
  QTest::mouseClick(button, Qt::LeftButton, {}, radio ? QPoint(6, button->height() / 2) : QPoint());
  // Lets the click's effects be handled before the caller checks the result.
  QApplication::processEvents();
}

void WizardHarness::WalkToUpdatePage(CCommonDlg& wizard) {
  auto* license = dynamic_cast<CLicenseDlg*>(wizard.FindPage(150));
  Click(license->AgreeRadio());
  Click(license->NextButton());
  // No step checks which page it reached; callers check CurrentPage themselves.
  Click(dynamic_cast<QAbstractButton*>(wizard.FindPage(1097)->GetDlgItem(1103)));
}

void WizardHarness::LinkPort(int com) {
  auto& pty = ptys_[com];
  pty = std::make_unique<testsupport::PtyPair>();
  // For com 7 the name is "COM7"; assigning a new pair to ptys_[com] destroys any earlier pair for
  // that number.
  plat::PortTable(folder.PortDir()).Link("COM" + std::to_string(com), pty->SlavePath());
}

void WizardHarness::UnlinkPort(int com) {
  plat::PortTable(folder.PortDir()).Unlink("COM" + std::to_string(com));
  ptys_.erase(com);
}

bool WizardHarness::WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    // done() is checked before the clock, so a condition already true returns true even when ms is
    // 0.
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}
