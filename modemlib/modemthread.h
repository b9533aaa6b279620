// CModemDlThread: the worker behind CArm9Download. It is the engine's normal
// download worker; each start of its thread runs one of five operations,
// chosen before the start, and the operation's result is the thread's exit
// code. Where the modem side behaves differently from the main program the
// steps below replace the engine's:
//   - the port runs at the baud given, not four times it;
//   - AT$QCDMG is followed by 1500 ms, not 500;
//   - a phone found is announced by the status "Found phone!", and the probe
//     in diagnostic mode is the version read;
//   - the switch to the downloader skips the offline step, and the offline
//     step before a restore is never skipped;
//   - the wait for the restarted phone resends AT$QCDMG and reads the
//     version, without WAIT or CONTINUE;
//   - plug-in events above 44 are failures, a restart event always shows the
//     plain restart text, and the flash name is kept without a message;
//   - success is always "Download successfully!".
#pragma once

#include <atomic>
#include <ctime>
#include <string>

#include "engine/worker/normaldlthread.h"
#include "modemlib/arm9download.h"

class CModemDlThread : public CNormalDlThread {
 public:
  enum Operation { kReadDevice = 1, kDownload = 2, kBackupNV = 3, kRestoreNV = 4, kEnterFastboot = 5 };

  // portName "COMn"; dlType the download type to start with; owner the
  // mailbox that receives the messages, or null.
  CModemDlThread(std::string portName, std::string dlType, int baud, plat::MailboxPtr owner);
  ~CModemDlThread() override;

  // Before a start: the download options of the record. Resets the stop
  // event, empties the status text and the progress; each operation but the
  // reboot into fastboot forgets at its start the phone of the one before.
  void SetParams(const DownloadParamArm9& param);

  // Stores the operation (and, for the NV backup and restore, its folder or
  // file) and starts the thread; true without starting anything while the
  // previous operation still runs, false when no thread can be created.
  bool StartOperation(int operation, const std::string& path);
  // The result of the operation that ended last; false while one runs or
  // when none has ended since the last start.
  bool GetExitCode(DWORD& code) const;

 protected:
  void Run() override;
  void CalcTotal() override;
  void ReadMsmType() override;
  int Detect() override;
  bool IsOfflineWanted() const override;
  int WaitForPhone() override;
  void OnFinished() override;
  int CheckImageGate() override;
  bool ForgetsPhoneAtStart() const override { return operation_ != kEnterFastboot; }

  // The five operations.
  int ReadDevice();
  int Download();
  int BackupNVToFolder();
  int RestoreNVFromFile();
  int RunFastboot();

  // This library's forms of engine steps, called from its own operations.
  int IdentifyInDiagMode();
  int IdentifyInDownloadMode();
  int SwitchToDownload();
  int RereadPhoneInfo();
  int BackupNV();
  // Every failure of these posts ERROR with its reason: the identity item
  // not kept, an item list that does not load ("Backup NV(<name>) fail!"),
  // no phone answering in diagnostic mode ("Can not find phone!").
  int StoreIdentity();
  int LoadItemList(const char* name);
  int FindPhoneInDiagMode();
  // The port to 921600 bit/s unless that is the run's rate.
  int SetHighBaud();
  int CheckMultiFolder();
  int EnterFastboot();
  // SUCCESS with "Download successfully!".
  void PostSuccess();

 private:
  std::atomic<int> operation_{0};
  std::atomic<DWORD> exitCode_{0};
  std::atomic<bool> ended_{false};
  std::time_t downloadStart_ = 0;  // of the last Download; kept, not read
  std::time_t downloadEnd_ = 0;
};

// True when an entry of that name exists, after one trailing separator is
// taken off.
bool DirExists(const std::string& path);
// The weight of a multi-image layout in this library's progress plan.
double ModemLayoutWeight(const std::string& layoutName, const std::string& msmType);
