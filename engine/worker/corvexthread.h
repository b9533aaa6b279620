// CCorvexThread: the worker of the Save-Download page. It writes a saved
// factory image set, kept in one folder, back into a phone through the
// saved-image plug-in Corvex: to NAND flash (the phone's MSM type has a
// multi-image layout) or to NOR flash (it has none). Around the plug-in it
// runs the base's detection, NV backup, mode switch, reconnect and NV
// restore, and it keeps the process-wide count of running saved-image
// downloads raised while a run is inside.
#pragma once

#include <string>

#include "engine/worker/downloadthread.h"

class CCorvexThread : public CDownloadThread {
 public:
  // Kinds of saved image.
  static constexpr int kUnknownImage = 0;
  static constexpr int kNandImage = 1;
  static constexpr int kNorImage = 2;

  CCorvexThread(std::string portName, std::string portType, plat::MailboxPtr owner);
  ~CCorvexThread() override;

  // Before Start, from the user-interface thread: the folder of the saved
  // image set for the next runs.
  void SetFolder(const std::string& folder);

 protected:
  void Run() override;
  void CalcTotal() override;

  void BeginRun();
  void EndRun();
  int DetermineImageKind();
  int FindFiles();
  int FindRamLoader();
  int CheckImageFiles();
  int CheckNandFolder();
  int FindSaveImage();
  int RunSavedImageDownload();
  int DownloadNand();
  int DownloadNor();

  std::string folder_;
  std::string saveImage_;  // NOR: the saved image file found in the folder
  std::string ramPath_;
  int imageKind_ = kUnknownImage;
  std::string portType_;  // as constructed; a NAND run makes the download type "MULTI"
};
