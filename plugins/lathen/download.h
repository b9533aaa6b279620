// One NOR download (the whole flash image set) or one ISO-area download:
// the raw RAM loader through the boot ROM, the boot-block information back
// to the loader, the erases and writes of the job, and the restart. One
// object per call; nothing outlives it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "plugins/common/step_context.h"
#include "plugins/lathen/iso_area.h"
#include "plugins/lathen/word_sum.h"
#include "protocol/dl_types.h"
#include "protocol/dlcmd.h"

namespace lathen {

struct Job {
  bool isoJob = false;  // the ISO-area download
  int eraseFlag = 0;    // erase the whole main area and rebuild the file system area
  std::string mainPath;
  std::string bootPath;
  std::string isoPath;
  std::string ramLoaderPath;
};

class CDownload {
 public:
  // isoArea is the host's record, read only; null reads as no ISO area.
  CDownload(HANDLE port, HANDLE& stop, Job job, const ISOPARTITIONINFO_S_TYPE* isoArea, DownloadCallback callback,
            void* context);
  virtual ~CDownload();
  CDownload(const CDownload&) = delete;
  CDownload& operator=(const CDownload&) = delete;

  // The job's steps in order, each only when all before it succeeded; the
  // object is detached from the port at the end. 1 when every step succeeded.
  int Run();

 private:
  bool AttachPort();
  bool GetBBInfo();
  bool DownloadRamLoader();
  bool SetBBInfo();
  bool RebuildEfs();
  bool EraseBootArea();
  bool WriteBootImage();
  bool ErasePreImageRange();
  bool EraseMainArea();
  bool WriteMainImage();
  bool WriteChecksum(DWORD length, DWORD sum);
  bool EraseIsoArea();
  bool WriteIsoImage();
  bool WriteIsoTrailer(DWORD length, DWORD sum);
  bool Reset();

  bool HasIsoArea() const { return isoArea_.length != 0; }
  DWORD Word(int index) const { return bbinfo_.word[index]; }
  // The image write chunk: 16384 bytes, or word 16 for flash type 7.
  DWORD ImageChunk() const;
  bool EraseRange(DWORD start, DWORD total, int progressCode, int failureCode, DWORD pauseMs);

  struct ImageCodes {
    int missing, progress, failure;
  };
  // Writes the image file at path from address in chunks with DLRamWrite,
  // keeping the word sum; length receives the file's length.
  bool WriteImage(const std::string& path, DWORD address, ImageCodes codes, WordSum& sum, DWORD& length);

  std::unique_ptr<CDLCmd> cmd_;
  DWORD eraseBlock_ = 4096;
  HANDLE port_;
  Job job_;
  plugins::StepContext step_;
  BBINFO_S_TYPE bbinfo_{};
  FLASH_INFO_TYPE flashInfo_{};
  ISOPARTITIONINFO_S_TYPE isoArea_{};
  std::vector<BYTE> buffer_;
};

}  // namespace lathen
