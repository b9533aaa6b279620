// The update wizard in a program folder of its own, shown without a modal
// loop of its own, with scripted workers on its update page; and a watcher
// that answers its exit and failure boxes as a person does.
#pragma once

#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/qtcommon/colors.h"
#include "app/commondlg.h"
#include "app/completedlg.h"
#include "app/licensedlg.h"
#include "app/noticedlg.h"
#include "app/skinbox.h"
#include "app/tests/progfolder.h"
#include "app/tests/scriptedworker.h"
#include "app/updatedlg.h"
#include "testing/support/pty.h"

class QAbstractButton;

// What a box showed.
struct BoxSeen {
  bool fail;                        // the failure box, else the exit box
  QString caption;
  std::map<int, QString> texts;     // statics and buttons by id
  COLORREF errorColour = 0;         // the failure box's error text
};

// Answers each exit or failure box with its OK (1082) or Cancel (1083).
class BoxWatcher {
 public:
  explicit BoxWatcher(int answerId = 1082);
  std::vector<BoxSeen> seen;

 private:
  QTimer timer_;
  int answer_;
};

// Catches the program's end: the codes it was asked to end with.
class ProcessEndCatcher {
 public:
  ProcessEndCatcher();
  ~ProcessEndCatcher();
  std::vector<int> codes;
};

class WizardHarness {
 public:
  // ports: COM numbers linked to pseudo-terminals.
  explicit WizardHarness(const ConfigKeys& keys = {}, std::vector<int> ports = {});
  ~WizardHarness();

  TestProgramFolder folder;
  ProcessEndCatcher ends;
  std::unique_ptr<CCommonDlg> wizard;
  // The workers the update page made, and what their runs do.
  std::vector<std::shared_ptr<ScriptedWorker>> workers;
  ScriptedWorker::Body body;

  // Builds the wizard and shows it.
  void Open();
  CLicenseDlg* License() const;
  CNoticeDlg* Notice() const;
  CUpdateDlg* Update() const;
  CCompleteDlg* Complete() const;
  // Clicks as a person does and lets the windows handle it.
  static void Click(QAbstractButton* button);
  // "I agree.", then Next on the license and the notice page.
  void ToUpdatePage() { WalkToUpdatePage(*wizard); }
  static void WalkToUpdatePage(CCommonDlg& wizard);
  void LinkPort(int com);
  void UnlinkPort(int com);
  // Handles events until done() holds or ms have passed.
  static bool WaitFor(const std::function<bool()>& done, int ms = 5000);

 private:
  std::map<int, std::unique_ptr<testsupport::PtyPair>> ptys_;
};
