// CNormalDlThread: the worker of the Single-, Extend- and Multi-Download
// pages and of the update wizard. One run takes one phone from detection to
// a finished, restored download: find the phone, find and check the image
// files, back up NV items, switch the phone to download mode, check its boot
// block, run one flash plug-in, wait for the restart and restore the items.
#pragma once

#include <memory>
#include <string>

#include "engine/common/downloadparam.h"
#include "engine/worker/defaultmsm.h"
#include "engine/worker/downloadthread.h"

// Which plug-in flashes a phone.
enum class FlashPlugin { Pellik, Lathen, Mirrow };

// "MULTI" (any case) runs Mirrow; chip code "154" or "155" on a phone whose
// flash is not NOR (flash kind other than 1) runs Pellik; all else Lathen.
FlashPlugin ChoosePlugin(const std::string& dlType, const std::string& chipCode, DWORD flashKind);

class CNormalDlThread : public CDownloadThread {
 public:
  CNormalDlThread(std::string portName, std::string portType, plat::MailboxPtr owner);
  ~CNormalDlThread() override;

  // Before Start, from the user-interface thread: the run's parameters.
  // Also resets the stop event and empties the status text and the
  // progress (Start forgets the previous phone).
  void SetParams(const DownloadParam& params);
  // Only the Multi-Download page's workers ask their page for its Default
  // MSM choice, for a multi-image run whose phone reports no chip code.
  void SetDefaultMsmSource(std::shared_ptr<IDefaultMsmSource> source);

 protected:
  void Run() override;
  void CalcTotal() override;
  void ReadMsmType() override;

  // Image files.
  int ImageGate();
  int FindLoaderFiles();
  int FindMultiRamFile();
  int FindRamFile();
  int FindBootFile();
  // The image id of an app or boot image; 0 for no path or a broken file.
  DWORD ReadImageId(const std::string& path);
  virtual int CheckImageGate();
  int CheckImages();
  int CheckAppChecksum();
  int CheckModelMatch();
  int CheckImageMarkers();
  int CheckVersionAllowed();

  // Before flashing.
  int CheckBeforeFlash();
  int CheckModeMatch();
  int CheckBBInfo(bool& newBoot);
  int VersionGate();
  int CheckMsm6085();

  // The plug-in.
  int FlashByPlugin();
  int RunPellik();
  int RunLathen();
  int RunMirrow();

  DownloadParam params_;
  std::string portType_;  // as constructed; "UART" once the loader search found it empty

 private:
  std::shared_ptr<IDefaultMsmSource> defaultMsm_;
};
