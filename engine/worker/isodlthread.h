// CISODLThread: the worker of the ISO-Download page. It writes an ISO image
// (what the phone shows as its built-in CD-ROM) into the phone's ISO area:
// the phone must answer in diagnostic mode and report an ISO area, and the
// image must fit between the area's write address and its end. The writing
// is Lathen's ISO-area download. There is no NV backup or restore, no
// boot-block check and no wait for the restart.
#pragma once

#include <cstdint>
#include <string>

#include "engine/worker/downloadthread.h"

// Bytes from the write address to the end of an ISO area, counted without
// 32-bit overflow and never past the 4 GiB a 32-bit address reaches; -1 when
// the write address lies outside the area.
std::int64_t IsoRoom(const ISOPARTITIONINFO_S_TYPE& area);

class CISODLThread : public CDownloadThread {
 public:
  CISODLThread(std::string portName, std::string portType, plat::MailboxPtr owner);
  ~CISODLThread() override;

  // Before Start, from the user-interface thread: the ISO image of the next
  // run only. A run started without it erases the ISO area and writes no
  // image.
  void SetISOFile(const std::string& path);

 protected:
  void Run() override;
  void CalcTotal() override;
  // Diagnostic mode only, and the phone must report an ISO area.
  int Detect() override;

  int FindRamFile();
  int CheckIsoSpace();
  int RunIsoDownload();

  bool isoJob_ = false;
  std::string isoPath_;
  std::string ramPath_;     // kept for later runs of a phone of the same type
  std::string ramMsmType_;  // the MSM type ramPath_ was found for
};
