// The checks of the phone in download mode before flashing, and the flash
// plug-in run.
#include "engine/worker/imagechecks.h"
#include "engine/worker/normaldlthread.h"
#include "engine/worker/pluginlibrary.h"
#include "engine/worker/restext.h"
#include "plugins/common/plugin_exports.h"
#include "protocol/dlcmd.h"

namespace {

// A boot-block first word above this marks a new boot block.
constexpr DWORD kNewBootFloor = 0x10000000;
// A first word of exactly this value skips comparing the application image ID with the boot block.
constexpr DWORD kAnyImageBoot = 0x10000001;
constexpr WORD kGateVersionValue = 256;

}  // namespace

// The version gate and the MSM6085 check run whatever the boot block, so DLVerifyVersion may be
// sent before an old-boot phone is flashed; only a new boot block together with a gated version
// fails, with text 267.
int CNormalDlThread::CheckBeforeFlash() {
  if (!dl_) return 0;
  if (!CheckModeMatch()) return 0;
  bool newBoot = false;
  if (!CheckBBInfo(newBoot)) return 0;
  const bool allowed = VersionGate() != 0;
  CheckMsm6085();
  if (!newBoot || allowed) return 1;
  // A new boot block takes no image from these versions.
  Error(ResText(267));
  return 0;
}

int CNormalDlThread::CheckModeMatch() {
  // A phone already in the downloader, or one answering the alternative ping, fails with 196 when
  // the application marker search gave 0; marker 2 (no file) passes. The downloader is reset and
  // the baud restored before returning.
  if ((alreadyInDownloader_ || alternatePing_) && appMarker_ == 0) {
    Error(ResText(196));
    dl_->DLReset();
    RestoreBaud();
    return 0;
  }
  return 1;
}

int CNormalDlThread::CheckBBInfo(bool& newBoot) {
  newBoot = false;
  BBINFO_S_TYPE info{};
  // A failed read does not fail the step: the flash kind falls back to 0 and the phone is treated
  // as old-boot.
  if (dl_->DLGetBBinfo(info) != DL_RET_SUCCESS) {
    flashKind_ = 0;
    return 1;
  }
  flashKind_ = info.word[15];
  if (info.word[0] <= kNewBootFloor) return 1;
  newBoot = true;
  if (params_.NEWBOOT) {
    const DWORD appId = params_.appPath.empty() ? 0 : ReadImageId(params_.appPath);
    const DWORD bootId = params_.bootPath.empty() ? 0 : ReadImageId(params_.bootPath);
    // Example: first word 0x10000002 passes only with an application ID of 0x10000002, and a boot
    // image, when given, must carry the same ID; an empty path reads as ID 0.
    if ((!params_.bootPath.empty() && bootId != appId) || (info.word[0] != kAnyImageBoot && appId != info.word[0])) {
      Error(ResText(205));
      return 0;
    }
  }
  return 1;
}

int CNormalDlThread::VersionGate() {
  if (IsGatedVersion(GetSWVersion())) return 0;
  dl_->DLVerifyVersion(kGateVersionValue);
  return 1;
}

int CNormalDlThread::CheckMsm6085() {
  if (msmType_ == "MSM6085") VerifyVersion();
  return 1;
}

int CNormalDlThread::FlashByPlugin() {
  int result = 0;
  switch (ChoosePlugin(dlType_, chipCode_, flashKind_)) {
    case FlashPlugin::Mirrow:
      result = RunMirrow();
      break;
    case FlashPlugin::Pellik:
      result = RunPellik();
      break;
    case FlashPlugin::Lathen:
      result = RunLathen();
      break;
  }
  // Runs after any plug-in result, including a load failure.
  RestoreBaud();
  return result;
}

int CNormalDlThread::RunPellik() {
  // A library that fails to load gives 0, with its error already posted; the plug-in reports
  // through the callback with this worker as context.
  return RunPlugin<PellikDownloadFn>(plugins::kPellikDll, plugins::kDownloadExport, port_, &stopEvent_,
                                     params_.eraseEFS, params_.appPath.c_str(), params_.bootPath.c_str(),
                                     params_.ramPath.c_str(), &CDownloadThread::DownloadThreadCallback,
                                     static_cast<void*>(this))
      .value_or(0);
}

int CNormalDlThread::RunLathen() {
  return RunPlugin<LathenDownloadFn>(plugins::kLathenDll, plugins::kDownloadExport, port_, &stopEvent_,
                                     params_.eraseEFS, &iso_, params_.appPath.c_str(), params_.bootPath.c_str(),
                                     params_.ramPath.c_str(), &CDownloadThread::DownloadThreadCallback,
                                     static_cast<void*>(this))
      .value_or(0);
}

int CNormalDlThread::RunMirrow() {
  // The trusted flag handed to the multi-image plug-in comes from TRUST_MODE.
  params_.trusted = ReadTrustMode() ? 1 : 0;
  return RunPlugin<MirrowDownloadFn>(plugins::kMirrowDll, plugins::kDownloadExport, port_, &stopEvent_,
                                     params_.trusted,
                                     params_.eraseEFS, params_.eraseISO, params_.mulPath.c_str(),
                                     msmType_.c_str(), params_.ramPath.c_str(),
                                     &CDownloadThread::DownloadThreadCallback, static_cast<void*>(this))
      .value_or(0);
}
