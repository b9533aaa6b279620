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
#include <memory>
#include <string>
#include <vector>

#include "app/qtcommon/colors.h"
#include "app/qtcommon/pagedialog.h"
#include "engine/worker/downloadthread.h"

class CIniFile;
class CListCtrlEx;
class QPushButton;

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

  void WindowProc(const plat::Message& msg) override;
  void OnDestroy() override;
  void resizeEvent(QResizeEvent* e) override;
  void ResizeList();
  // Page and control colours.
  void ApplyPageColours();
  // The reduced single-page mode: Refresh at the top-left corner, the list
  // right below it.
  void LayoutSimpleMode();
  // Shows a validation message (program name as caption, one OK button).
  void Warn(int textId);
  // Start all and Refresh in the cell font, both enabled.
  void PrepareStartButtons();
  // Whether config.ini in the program folder passes its integrity check.
  static bool ConfigFileIntact();

  CListCtrlEx* list_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* startAll_ = nullptr;
  QFont listFont_;
  QFont cellFont_;
  std::unique_ptr<CIniFile> ini_;

 private:
  struct Row {
    std::shared_ptr<CDownloadThread> worker;
    bool running = false;
  };
  void Succeeded(int row, int textId);
  void SetBusy(bool busy);

  std::vector<Row> rows_;
  plat::MailboxPtr workerBox_;
};
