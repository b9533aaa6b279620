// The wizard's third page: Begin runs one normal download worker on the
// first download port with the options of config.ini, the bar follows its
// progress, and its outcome leads to the completion page or the failure box.
// Begin is enabled while the page is idle and a download port exists; once
// the update runs, Begin and Cancel stay disabled.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/mydialog.h"
#include "engine/common/downloadparam.h"

class CButtonST;
class CNormalDlThread;
class QProgressBar;

class CUpdateDlg : public CMyDialog {
 public:
  using WorkerFactory = std::function<std::shared_ptr<CNormalDlThread>(
      const std::string& port, const std::string& type, const plat::MailboxPtr& owner)>;

  explicit CUpdateDlg(QWidget* parent);
  ~CUpdateDlg() override;

  // A device arrived, went or the device set changed: 1 for those events.
  LPARAM OnDeviceChange(WPARAM event);
  void OnBegin();
  // A new worker (not started) on the first download port; false without one.
  bool CreateWorker();
  void StartDownload();
  void ReadConfig();
  // Waits up to a second for the worker's thread and lets the worker go.
  void StopWorker();
  void UpdateStartButton();
  // BAUDRATE of config.ini as a line rate: 0 460800, 2 230400, 3 38400,
  // any other value 115200.
  static int BaudRateFromIndex(int index);

  bool IsRunning() const { return running_; }
  const std::shared_ptr<CNormalDlThread>& Worker() const { return worker_; }
  const DownloadParam& Params() const { return params_; }
  const NvParam& NvParams() const { return nv_; }
  CButtonST* BeginButton() const;
  CButtonST* CancelButton() const;
  QProgressBar* ProgressBar() const;
  // Tests give the page workers of their own.
  void SetWorkerFactory(WorkerFactory factory) { factory_ = std::move(factory); }

 protected:
  bool OnInitDialog() override;
  void CreateControls() override;
  void InitTransparentControls() override;
  void UpdateButtons() override;
  void OnDestroy() override;
  void WindowProc(const plat::Message& msg) override;

  void OnProgress(int percent);
  void OnError();
  void OnNoPhone();
  void OnSuccess();
  void OnMeidNotSupported();
  void OnThreadEnd();

 private:
  // The completion page with the phone's new version.
  void Complete(const std::string& version);
  // The failure box; its OK ends the program.
  void Fail(const QString& text);

  std::shared_ptr<CNormalDlThread> worker_;
  plat::MailboxPtr workerBox_;
  DownloadParam params_;
  NvParam nv_;
  bool running_ = false;
  bool concluded_ = false;  // the run's outcome has been shown
  WorkerFactory factory_;
};
