// CArm9Download: the modem side of a two-processor phone, one blocking call
// per operation. Each call runs its operation on a worker thread of its own
// and returns when the operation has ended; meanwhile the worker posts the
// messages of modemmessages.h to the owner's mailbox (wParam = the port's COM
// number). Texts are not carried by messages: the owner reads them through
// the getters.
//
// Calling order: construct with the owner, InitParam, then any number of
// operations, the getters at any time; Stop or destroy only while no
// operation runs. One object is used by one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/messages.h"
#include "platform/wintypes.h"

// What the modem-side operations work with; copied field by field by
// InitParam.
struct DownloadParamArm9 {
  DownloadParamArm9();
  ~DownloadParamArm9();

  int baud;                  // line rate of the port; set on the phone after flashing unless 115200
  std::string appPath;       // application image
  std::string bootPath;      // boot image
  std::string ramPath;       // RAM loader
  std::string spare;         // not read
  std::string portName;      // the phone's port, such as "COM5" (COrvoPort::GetPortName)
  std::string spare2;        // not read
  std::string mulPath;       // multi-image folder, ending with a separator
  std::string dlType;        // download type; "MULTI" selects the multi-image plug-in
  int eraseEFS;              // erase the file system area
  int eraseISO;              // erase the ISO area
  int CHECKSUM;              // image check switches, as for the main program's downloads
  int NEWBOOT;
  int CHECKMATCH;
  int trusted;               // only counted by the progress plan
  int backupESN;             // back up and restore the ESN or MEID
  int spareNv;               // only counted by the progress plan
  int backupRF;              // back up and restore the items of "NV Decoder.ovd"
  int backupORVONV;          // back up and restore the items of "Lumora NV File.ovd"
  std::string SPC;           // service programming code, six ASCII digits
};

class CModemDlThread;

class CArm9Download {
 public:
  // owner: the mailbox that receives the worker's messages; null for none.
  explicit CArm9Download(plat::MailboxPtr owner);
  ~CArm9Download();
  CArm9Download(const CArm9Download&) = delete;
  CArm9Download& operator=(const CArm9Download&) = delete;

  // Stops and drops the previous worker and prepares a new one for the
  // record: all texts and counters start afresh.
  void InitParam(const DownloadParamArm9& param);

  // The operations; each returns 1 when it succeeded, 0 when it failed (the
  // reason is in the status text and the messages posted) or when InitParam
  // was not called.
  BOOL ReadDevice();       // identify the phone in diagnostic mode
  BOOL Download();         // the whole modem-side download
  // Backs up the NV items into "Backup.ovd" in the folder.
  BOOL BackupNV(const char* folder);
  // Writes the NV items of a backup file back into the phone.
  BOOL RestoreNV(const char* backupFile);
  BOOL EntertoFastboot();  // asks the phone to reboot into fastboot

  // Ends and drops the worker.
  void Stop();
  // Waits up to the time for the worker's thread: the result of its last
  // operation, 0 when it still runs or none ran.
  DWORD WaitAndGetResult(DWORD timeoutMs);

  // Empty before InitParam.
  std::string GetDownloadMessage();  // the current status text
  std::string GetVersion();          // the phone's software version
  std::string GetProduct();          // the phone's product name
  // The MEID as 14 lower-case hexadecimal digits (last byte first) when the
  // phone has one, else the ESN as "0x%08X".
  std::string GetESNMEID();

 private:
  BOOL RunOperation(int code, const char* path);

  plat::MailboxPtr owner_;
  std::shared_ptr<CModemDlThread> worker_;
};
