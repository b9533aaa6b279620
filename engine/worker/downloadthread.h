// CDownloadThread: the base of every download worker. One worker serves one
// port row of a page and runs one download at a time on its own thread. It
// owns the port, the download protocol client, the diagnostic client, the
// stop event, the configuration reader and the NV file object; it keeps what
// it learned about the phone and reports to its owner's mailbox through the
// registered worker messages (wParam = the port's COM number).
//
// Texts that a message announces are stored before the message is posted;
// the owner reads them through the getters. Every text the user-interface
// thread reads (status, version, product, ESN/MEID, flash type) is written
// and read under the worker's lock.
//
// The steps below run on the worker thread; each returns 1 for success and 0
// for failure, and a failing step has already stored its text and posted
// its message.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "diag/dmss_types.h"
#include "engine/common/downloadparam.h"
#include "engine/worker/cthread.h"
#include "engine/worker/dlstatus.h"
#include "engine/worker/pluginlibrary.h"
#include "engine/worker/progresscalc.h"
#include "platform/messages.h"
#include "protocol/file_version_info.h"

class CDLCmd;
class CDMCmd;
class CIniFile;
class CNVFile;

class CDownloadThread : public CThread, protected IDLStatusOwner {
 public:
  // portName "COMn"; portType as the enumeration gives it (a type that
  // begins with "USB" becomes "USB"); owner: the mailbox of the window that
  // receives the messages, or null.
  CDownloadThread(std::string portName, std::string portType, int baud, plat::MailboxPtr owner);
  ~CDownloadThread() override;

  // From the user-interface thread: ends waiting and signals the stop
  // event; the run then ends by itself and posts END.
  void Stop();
  void SetNVOptions(const NvParam& nv);

  std::string GetStatusText() const;
  std::string GetSWVersion() const;
  std::string GetProductName() const;
  // The MEID as 14 lower-case hexadecimal digits (byte 6 first) when the
  // phone has one, else the ESN as "0x%08X".
  std::string GetESNMEID() const;
  std::string GetFlashType() const;

  const std::string& PortName() const { return portName_; }

  // The callback handed to every plug-in, with the worker as context.
  static void DownloadThreadCallback(int code, DWORD a, DWORD b, DWORD c, const char* text, void* context);

 protected:
  void Run() override = 0;
  virtual void OnFinished();
  // Plans the progress total once the phone was found.
  virtual void CalcTotal() = 0;
  virtual void ReadMsmType();
  virtual int Detect();

  // --- what the steps and the event translator use ---
  void SetStatusText(const std::string& text) override;
  void PostNotify(UINT message, LPARAM lParam = 0) override;
  void AddProgress(double share) override;
  void PostProgress();
  void SetFlashType(const std::string& name) override;
  // Stores the text and posts STATUS or ERROR.
  void Status(const std::string& text);
  void Error(const std::string& text);
  void OnPluginEvent(int code, DWORD a, DWORD b, DWORD c, const char* text);
  // Loads a flash plug-in for one call, calls its export with args and
  // unloads it again; the export's result. A library that does not load or
  // lacks the export gives ERROR "Load dll fail!" and no result: nothing of
  // the plug-in ran.
  template <class Fn, class... Args>
  std::optional<int> RunPlugin(const char* dllName, const char* exportName, Args... args) {
    PluginLibrary plugin(dllName);
    Fn download = plugin.Export<Fn>(exportName);
    if (!download) {
      PluginLoadFailed();
      return std::nullopt;
    }
    return static_cast<int>(download(args...));
  }
  void PluginLoadFailed();
  // Before every run (also of every operation of the modem-side library),
  // on the starting thread: the stop event reset, waiting allowed again,
  // and everything learned about the previous phone forgotten, so a stopped
  // row runs again and nothing of one phone passes to the next.
  void BeforeStart() override;
  // Whether the run about to start forgets the phone before it; only the
  // modem-side library's reboot into fastboot, which learns nothing and
  // serves the phone of the operation before it, keeps what that learned.
  virtual bool ForgetsPhoneAtStart() const { return true; }
  // Forgets everything learned about the previous phone.
  void ResetPhoneInfo();

  // --- port ---
  // How this build drives the port: OpenPort sets the given baud times
  // lineRateFactor as the line rate, SendQcdmg pauses qcdmgPauseMs after its
  // write.
  struct PortSettings {
    DWORD lineRateFactor = 4;
    DWORD qcdmgPauseMs = 500;
  };
  int OpenPort(int baud, int retries, BYTE byteSize, BYTE parity);
  int ClosePort();
  int ReopenPort() override;
  int SendQcdmg();
  int SendAtIpr(int rate);
  int SetBaud(int rate);
  int RestoreBaud();

  // --- detection and identity ---
  int IdentifyInDiagMode();
  int IdentifyInDownloadMode();
  // What the two identifications read once the phone has answered.
  void ReadIdentityInDiagMode();
  void ReadIdentityInDownloadMode();
  int ProbeDiag();
  int ProbeStatus(int tries);
  int ProbeDLNop(int tries);
  int ReadEsnMeid();
  int QueryMEIDSupport(int tries);
  int ReadMEID(int tries);
  int ReadESN(int tries = 2);
  int ReadVersion(int tries);
  int ReadBuildID(int tries);
  int ReadNVItem20060(int tries);
  int ReadISOInfo(int tries);
  int ReadParams(int tries);
  int ReadFileVersionInfo(int tries);
  int DisableDiagLogs();
  // The MSM type name the comma list of the phone's chip code picks.
  std::string SelectMsmType(const std::string& list) const;
  int VerifyVersion();

  // --- mode switch and restart ---
  virtual bool IsOfflineWanted() const;
  int GoOffline();
  int RequestDownloader();
  int ReconnectAfterSwitch();
  int SwitchToDownload();
  int ReconnectAfterFlash();
  int RereadPhoneInfo();
  bool ReadTrustMode() const;

  // --- NV backup and restore ---
  int BackupNV();
  int BackupEsnOrMeid();
  int StoreEsnItem();
  int StoreMeidItem();
  int BackupNVItems();
  int SaveBackupFile();
  // Saves the held items into the file and forces them onto the disk; a
  // failure posts ERROR "Backup NV(<file name>) fail!".
  int SaveBackupAs(const std::string& path);
  virtual int WaitForPhone();
  int RestoreNV();
  int RestoreSteps();
  int RestoreNVItems();
  int RestoreESNMEID();
  int ChangeModeRetry(MODE_CHANGE_E_TYPE mode, int tries);
  int CheckSPCRetry(const SPC_S_TYPE& spc, int tries);

  bool IsMulti() const;
  bool AnyNvOption() const;
  // The NV progress share of one item of the backup or the restore.
  double NvItemShare(std::size_t items) const;
  void SetSWVersion(const std::string& text);
  void SetProductName(const std::string& text);
  void SetEsn(std::uint32_t esn);
  void SetMeid(const BYTE meid[7]);
  void SetMeidFlag(int flag);

  // Fields, on the worker thread unless noted.
  PortSettings portSettings_;
  std::string msmType_;       // chip family name, such as "MSM6085"
  std::unique_ptr<CIniFile> ini_;
  std::unique_ptr<CDMCmd> dm_;
  std::unique_ptr<CDLCmd> dl_;
  std::atomic<int> keepWaiting_{1};  // cleared by Stop
  BYTE foundInDiag_ = 0;      // the last detection found the phone in diagnostic mode
  std::string portName_;
  int meidNotSupported_ = 0;  // the backup held an MEID the phone does not take
  HANDLE stopEvent_ = nullptr;
  int appMarker_ = 2;         // image marker search: 0 absent, 1 present, 2 no file
  int bootMarker_ = 2;
  int baud_ = 0;
  DWORD flashKind_ = 0;       // word 15 of the last boot-block information; 1 = NOR
  HANDLE port_ = nullptr;
  std::string dlType_;        // the port type, then the run's download type
  plat::MailboxPtr owner_;
  std::unique_ptr<CNVFile> nvFile_;
  std::string backupPath_;
  int alreadyInDownloader_ = 0;
  int alternatePing_ = 0;
  CProgressCalc progress_;
  CDLStatus status_;
  NvParam nv_;
  std::string nvItem20060_;
  std::string buildText_;
  std::string chipCode_;
  ISOPARTITIONINFO_S_TYPE iso_{};
  file_versioninfo_s_type fileVersion_;

 private:
  mutable CLock lock_;
  // Under lock_.
  std::string statusText_;
  std::string productName_;
  std::string swVersion_;
  std::string flashType_;
  std::uint32_t esn_ = 0;
  BYTE meid_[7] = {};
  int meidFlag_ = 0;

 protected:
  std::uint32_t Esn() const;
  void GetMeid(BYTE meid[7]) const;
  int MeidFlag() const;
};

// The MSM type name that a comma list of names picks for a phone, given the
// text to search (the build text, or the file version's first text). A list
// without a comma is taken whole; otherwise its first entry is the default,
// and the first later entry of exactly 7 characters whose last four occur in
// the search text wins.
std::string PickMsmType(const std::string& list, const std::string& searchText);
