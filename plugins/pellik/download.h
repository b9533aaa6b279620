// One NAND download: the raw RAM loader through the boot ROM, the optional
// file system rebuild, the boot image and the application image into their
// NAND areas, and the restart. One object per call; nothing outlives it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "plugins/common/step_context.h"
#include "protocol/dlcmd.h"

namespace pellik {

class CDownload {
 public:
  CDownload(HANDLE port, HANDLE& stop, int rebuildEfs, std::string appPath, std::string bootPath,
            std::string ramLoaderPath, DownloadCallback callback, void* context);
  virtual ~CDownload();
  CDownload(const CDownload&) = delete;
  CDownload& operator=(const CDownload&) = delete;

  // Runs the steps in order, each only when all before it succeeded, then
  // detaches from the port. 1 when every step succeeded, else 0.
  int Run();

 private:
  bool DownloadRamLoader();
  bool RebuildEfs();
  bool DownloadBootImage();
  bool NandBootInit();
  bool EraseBootArea(DWORD& total);
  bool WriteBootImage(DWORD total, DWORD& written);
  bool NandBootFin(DWORD written, DWORD total);
  bool DownloadAppImage();
  bool Reset();

  // A NAND area command in up to 5 tries, 50 ms after each failure.
  bool NandCommand(DL_RET_E_TYPE (CDLCmd::*command)());
  // One image chunk from the buffer with DLRamWrite32, the same tries.
  bool WriteChunk(DWORD address, WORD length);

  std::unique_ptr<CDLCmd> cmd_;
  HANDLE port_;
  int rebuildEfs_;
  std::string appPath_;
  std::string bootPath_;
  std::string ramLoaderPath_;
  plugins::StepContext step_;
  std::vector<BYTE> buffer_;
};

}  // namespace pellik
