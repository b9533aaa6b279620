// What the download pages share: one list row and one worker per download
// port, the workers' messages shown in their rows, Refresh and Start all,
// and the page's colours and layout.
//
// A row's worker posts to the page with the port's COM number; the message
// is shown in the row whose port column reads "COM<n>", and only when it
// comes from that row's current worker: every refresh gives the new workers
// a fresh mailbox and closes the old one, so nothing a replaced worker
// posts reaches the page. Each row knows whether its worker runs (from its
// START to its END), and the page is busy while any row runs.
#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/qtcommon/colors.h"
#include "app/qtcommon/pagedialog.h"
#include "engine/worker/downloadthread.h"

class CIniFile;
class CListCtrlEx;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRect;

// Colours of the rows' results.
constexpr COLORREF kColourError = RGB(255, 0, 0);
constexpr COLORREF kColourSuccess = RGB(0, 128, 0);
constexpr COLORREF kPageColour = RGB(204, 218, 242);

enum ListColumn { kColButton, kColPort, kColProgress, kColStatus, kColEsn, kColVersion, kColProduct, kColumnCount };

class CDownloadPageBase : public CPageDialog {
 public:
  ~CDownloadPageBase() override;

  CListCtrlEx* List() const { return list_; }
  QPushButton* RefreshButton() const { return refresh_; }
  QPushButton* StartAllButton() const { return startAll_; }
  int WorkerCount() const { return static_cast<int>(rows_.size()); }
  // The row's worker; null for a row out of range.
  std::shared_ptr<CDownloadThread> Worker(int row) const;
  bool RowRunning(int row) const;
  int RunningCount() const;
  // The mailbox the current workers post to.
  const plat::MailboxPtr& WorkerMailbox() const { return workerBox_; }

  void RefreshPorts();
  void StopAllThreads();
  int FindRowByPort(int portNumber) const;
  void ResetRow(int row);
  void OnRefresh() { RefreshPorts(); }
  void OnStartAll();
  // A click on a row's button (or Start all): after the page's own checks,
  // starts the row's worker, or stops it while it runs.
  void OnListButtonClick(int row);

  // Controls to members (save) or members to controls.
  virtual void UpdateData(bool /*save*/) {}

  // The service programming code, on the pages that offer it: a switch that
  // enables the edit holding the code. The switch is offered while an NV
  // backup option is chosen and no erase rules it out.
  QCheckBox* SpcSwitch() const { return spcSwitch_; }
  QLineEdit* SpcEdit() const { return spcEdit_; }
  int m_spcSwitch = 0;
  QString m_spc;
  // Each click turns the switch over; the edit follows it and is emptied.
  void OnSpcSwitch();

 protected:
  explicit CDownloadPageBase(QWidget* parent);

  // The list's styles, font and columns, then the rows.
  void InitList();
  virtual std::shared_ptr<CDownloadThread> CreateWorker(const std::string& port, const std::string& type,
                                                        const plat::MailboxPtr& owner) = 0;
  // Checks the page's choices and starts the row's worker (the row is valid
  // and its worker not running).
  virtual void StartRow(int row) = 0;
  // Start all's own checks before the rows start.
  virtual bool CheckStartAll() { return true; }
  // A page's checks of a row click that come before a running row is
  // stopped: false (after its message) leaves the row as it is.
  virtual bool CheckRowStart() { return true; }
  // What Start all does with each row: by default the row's click.
  virtual void StartAllRow(int row) { OnListButtonClick(row); }
  // Stops the row's worker while it runs, else StartRow.
  void StartOrStopRow(int row);
  // Saves what the page keeps when its window goes.
  virtual void SaveOnDestroy() {}

  // The messages of the workers, for the row of the posting worker.
  virtual void OnFoundPhone(int row);
  virtual void OnNoPhone(int row);
  virtual void OnGetEsnMeid(int row);
  virtual void OnGetVersion(int row);
  virtual void OnGetType(int row);
  virtual void OnThreadStart(int row);
  virtual void OnThreadEnd(int row);
  virtual void OnProgress(int row, int percent);
  virtual void OnStatus(int row);
  virtual void OnError(int row);
  virtual void OnSuccess(int row);
  virtual void OnMeidNotSupported(int row);
  virtual void OnWait(int row);
  virtual void OnContinue(int row);
  // The flash name a multi-image download reported; only the pages that show
  // it handle it.
  virtual void OnGetFlashType(int /*row*/) {}
  // Whether ERROR frees the row's button at once (else END does).
  virtual bool StartableAfterError() const { return false; }

  void WindowProc(const plat::Message& msg) override;
  void OnDestroy() override;
  void resizeEvent(QResizeEvent* e) override;
  void ResizeList();
  // How much narrower than the page the list is.
  virtual int ListWidthMargin() const { return 8; }
  // Page and control colours.
  void ApplyPageColours();
  // The reduced single-page mode: every control but the list and Refresh
  // hidden; Refresh at the top-left corner, the list right below it.
  void HideForSimpleMode();
  void LayoutSimpleMode();
  // The SPC group box ("SPC"), the edit (six characters at most) and the
  // switch, both disabled, at their places in dialog units.
  void CreateSpcControls(const QRect& group, const QRect& edit, const QRect& spcSwitch);
  // A backup option changed: the switch is offered when offer is true;
  // otherwise, with no backup option left, the switch and the edit are
  // withdrawn and the switch cleared, and the controls are set from the
  // members (read into them first when readFirst).
  void FollowBackupChecks(bool offer, bool anyBackup, bool readFirst);
  // The erase that rules the code out changed: set, it withdraws the switch
  // and the edit as above; cleared while a backup option is set, it offers
  // both.
  void FollowEraseCheck(bool erase, bool anyBackup, bool readFirst);
  // A worker's text for a cell; "Unknown" when it is empty.
  static QString TextOrUnknown(const std::string& text);
  // Shows a validation message (program name as caption, one OK button).
  void Warn(int textId);
  // Start all and Refresh in the cell font, both enabled.
  void PrepareStartButtons();
  // Whether config.ini in the program folder passes its integrity check.
  static bool ConfigFileIntact();

  CListCtrlEx* list_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* startAll_ = nullptr;
  QGroupBox* spcGroup_ = nullptr;
  QCheckBox* spcSwitch_ = nullptr;
  QLineEdit* spcEdit_ = nullptr;
  QFont listFont_;
  QFont cellFont_;
  std::unique_ptr<CIniFile> ini_;

 private:
  struct Row {
    std::shared_ptr<CDownloadThread> worker;
    bool running = false;
  };
  void Succeeded(int row, int textId);
  void WithdrawSpc(bool readFirst);
  void SetBusy(bool busy);

  std::vector<Row> rows_;
  plat::MailboxPtr workerBox_;
};
