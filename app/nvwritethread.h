// The restore run of the NV page: writes the NV items of a backup file into a
// phone in diagnostic mode on one port, without any download. Every step is
// reported as a log line, and the share of items written as a percentage.
//
// The run talks to the phone through the object's diagnostic-command client,
// which lives as long as the object: the page and the running thread share
// the object, so a page that goes during a run cannot take the client from
// under it. Nothing stops a run but Stop, which ends every wait and pause of
// it at once (the page calls it only when it closes).
//
// Reports are kept in order under a lock; each one is announced by posting
// WM_NVWRITE_REPORT to the owner, which then takes them all. The service
// programming code is handed to the phone only: it is in no report.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/worker/cthread.h"
#include "platform/messages.h"
#include "platform/wintypes.h"

class CDMCmd;
class CNVFile;
struct NV_S_TYPE;

// Posted to the owner for every report; wParam and lParam are 0.
extern const UINT WM_NVWRITE_REPORT;

// What one restore is started with.
struct NvWriteJob {
  std::string port;      // "COMn"; empty when no port is chosen
  std::string filePath;  // the backup file
  std::string spc;       // the service programming code, six characters at most are sent
};

struct NvWriteReport {
  enum Kind { Log, Progress, End } kind = Log;
  std::string text;  // Log: the line
  int percent = 0;   // Progress
};

class CNVWriteThread : public CThread {
 public:
  explicit CNVWriteThread(plat::MailboxPtr owner);
  ~CNVWriteThread() override;

  // The job of the next start; ignored while a run is going on.
  void SetJob(NvWriteJob job);
  // Ends every wait and pause of a running restore at once.
  void Stop();
  // The reports since the last call, oldest first.
  std::vector<NvWriteReport> TakeReports();

  // The whole restore, on the calling thread.
  void NvWriteThreadProc();

 protected:
  void Run() override { NvWriteThreadProc(); }
  void BeforeStart() override;

 private:
  void AddLog(const std::string& text);
  void SetProgress(int percent);
  void Report(NvWriteReport report);

  // Opens the job's port at 115200 baud and attaches the client; false after
  // its log line.
  bool OpenPort();
  void ClosePort();
  void SendQcdmg(HANDLE port);
  // false after its log line when the phone did not go offline.
  bool GoOffline();
  void SendSpc();
  bool QueryMEIDSupport();
  // Writes the items of the backup, then its ESN or MEID.
  void WriteItems(CNVFile& nv);
  void WriteIdentity(CNVFile& nv);
  // Up to five writes of the packet; the line ends OK or FAIL, and a FAIL
  // marks the restore incomplete.
  void WritePacket(const NV_S_TYPE& packet, std::string line);

  HANDLE stopEvent_ = nullptr;
  std::unique_ptr<CDMCmd> dm_;
  HANDLE port_ = nullptr;
  plat::MailboxPtr owner_;
  NvWriteJob job_;
  // Something of the backup did not reach the phone: the closing line then
  // says so instead of "Write NV OK!".
  bool incomplete_ = false;

  std::mutex reportsMutex_;
  std::vector<NvWriteReport> reports_;
};
