// One multi-image NAND download over the streaming protocol: the layout of
// the phone's MSM type from the configuration, the set's files checked in
// the image folder, the Intel-HEX RAM loader and its hello, the optional
// erase of the whole flash, the partition table with the security mode, the
// optional file system format, the images one by one, and the restart. One
// object per call; nothing outlives it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/common/inifile.h"
#include "platform/wintypes.h"
#include "plugins/common/step_context.h"
#include "plugins/mirrow/image_set.h"
#include "protocol/dlcmd.h"

namespace mirrow {

struct Options {
  BOOL trusted = FALSE;           // security mode 1, no primary boot loader image
  BOOL eraseAll = FALSE;          // erase the whole flash first
  BOOL formatFileSystem = FALSE;
  std::string folder;             // ends with a separator; names are appended as they are
  std::string msmType;            // the phone's MSM type name
  std::string ramLoaderName;      // Intel HEX, in the folder
};

class CDownload {
 public:
  // The configuration is config.ini in the host program's folder.
  CDownload(HANDLE port, HANDLE& stop, Options options, DownloadCallback callback, void* context);
  virtual ~CDownload();
  CDownload(const CDownload&) = delete;
  CDownload& operator=(const CDownload&) = delete;

  // The steps in order, each only when all before it succeeded. 1 when every
  // step succeeded, else 0.
  int Run();

 private:
  bool PrepareImages();
  bool DownloadRamLoader();
  bool SelectConfigHeader(const std::string& flashName);
  bool EraseAll();
  bool SendPartitionTable();
  bool SetSecurityMode();
  bool FormatFileSystem();
  bool DownloadImages();
  bool WriteImage(const std::string& path, BYTE type);
  // Opens the image on the phone, with its header where the layout has one.
  // A failed open is reported; the image is streamed all the same.
  void OpenImage(BYTE type);
  bool Reset();

  std::string FileName(const char* key) const;

  std::unique_ptr<CDLCmd> cmd_;
  HANDLE port_;
  Options options_;
  std::string ramLoaderPath_;
  std::string partitionPath_;
  std::string configHeaderPath_;        // the configuration-data header (image type 2)
  std::map<BYTE, std::string> headers_;  // image type -> the header it is opened with
  std::unique_ptr<CIniFile> config_;
  std::map<BYTE, std::string> images_;   // image type -> file, in ascending type order
  DWORD streamChunk_ = 1024;
  Layout layout_ = Layout::MultiImg10_1;
  plugins::StepContext step_;
};

}  // namespace mirrow
