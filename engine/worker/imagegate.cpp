// Finding the RAM loader and boot image, and checking the images against
// each other and against the phone before anything is written.
#include <string>

#include "engine/common/appfolder.h"
#include "engine/common/configkeys.h"
#include "engine/common/filehelpers.h"
#include "engine/common/inifile.h"
#include "engine/worker/imagechecks.h"
#include "engine/worker/normaldlthread.h"
#include "engine/worker/ramsearch.h"
#include "engine/worker/restext.h"
#include "platform/text.h"

// The file search runs first because the checks read the app and boot paths that FindBootFile may
// fill in.
int CNormalDlThread::ImageGate() { return FindLoaderFiles() && CheckImageGate(); }

int CNormalDlThread::FindLoaderFiles() {
  // A failed loader search skips the boot search.
  int found = IsMulti() ? FindMultiRamFile() : FindRamFile();
  return found && FindBootFile();
}

int CNormalDlThread::FindMultiRamFile() {
  if (!IsMulti()) return 1;
  if (msmType_.empty()) {
    Error(ResText(320));
    return 0;
  }
  if (!ini_) return 0;
  // The value is a comma-separated list of loader names for this MSM type; each name is trimmed
  // and given ".hex", and the first that exists under mulPath wins, so "A, B" tries A.hex and then
  // B.hex.
  const std::string list = ini_->ReadString(cfg::kMultiRamFile, msmType_, "");
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t comma = list.find(',', at);
    std::string name = plat::Trim(std::string_view(list).substr(at, comma == std::string::npos ? std::string::npos : comma - at)) + ".hex";
    if (FileExists(params_.mulPath + name)) {
      params_.ramPath = name;
      break;
    }
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  // When no name matches, ramPath keeps its earlier value and the step still returns 1.
  return 1;
}

int CNormalDlThread::FindRamFile() {
  // A loader path given in the parameters skips the search.
  if (IsMulti() || !params_.ramPath.empty()) return 1;
  if (portType_.empty()) portType_ = "UART";
  const std::string appDir = GetAppDir();
  if (appDir.empty()) {
    Error(ResText(177));
    return 0;
  }
  params_.ramPath = FindProgramRamLoader(msmType_, portType_, flashKind_);
  if (!params_.ramPath.empty()) return 1;
  Error(ResText(177));
  return 0;
}

int CNormalDlThread::FindBootFile() {
  // Only new-boot runs need a boot image, and a boot path already given skips the search.
  if (!params_.NEWBOOT || !params_.bootPath.empty()) return 1;
  if (msmType_.empty()) {
    Error(ResText(177));
    return 0;
  }
  const std::string folder = GetAppDir() + "Boot";
  for (const std::string& name : FolderFiles(folder, ".bin")) {
    // The first .bin file in the Boot folder, in FolderFiles order, whose title contains the MSM
    // type is taken.
    if (plat::Contains(FileTitle(name), msmType_)) {
      params_.bootPath = folder + "/" + name;
      break;
    }
  }
  if (params_.bootPath.empty()) {
    Error(ResText(178));
    return 0;
  }
  // The app and boot images must carry the same trailer id; a file that does not open reports 179
  // and counts as id 0.
  if (ReadImageId(params_.appPath) != ReadImageId(params_.bootPath)) {
    Error(ResText(205));
    return 0;
  }
  return 1;
}

DWORD CNormalDlThread::ReadImageId(const std::string& path) {
  if (path.empty()) return 0;
  DWORD id = 0;
  // Broken is not reported here; it leaves id at 0.
  if (ReadImageTrailerId(path, id) == ImageRead::CannotOpen) {
    Error(ResText(179));
    return 0;
  }
  return id;
}

int CNormalDlThread::CheckImageGate() { return CheckImages() && CheckVersionAllowed(); }

int CNormalDlThread::CheckImages() {
  // Multi-image runs skip these checks.
  if (IsMulti()) return 1;
  return CheckAppChecksum() && CheckModelMatch() && CheckImageMarkers();
}

int CNormalDlThread::CheckAppChecksum() {
  if (!params_.CHECKSUM || params_.appPath.empty()) return 1;
  switch (CheckAppWordSum(params_.appPath)) {
    case ImageRead::Ok:
      return 1;
    case ImageRead::CannotOpen:
      Error(ResText(179));
      return 0;
    case ImageRead::Broken:
      // Falls through to the checksum error 206.
      break;
  }
  Error(ResText(206));
  return 0;
}

int CNormalDlThread::CheckModelMatch() {
  const std::string product = GetProductName();
  if (params_.appPath.empty() || !IsModelMatchWanted(product, params_.CHECKMATCH != 0)) return 1;
  const std::string& path = params_.appPath;
  std::size_t slash = path.find_last_of("/\\");
  std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  if (plat::Contains(fileName, product)) return 1;
  Error(ResText(208));
  return 0;
}

int CNormalDlThread::CheckImageMarkers() {
  appMarker_ = ContainsMarker(params_.appPath);
  bootMarker_ = ContainsMarker(params_.bootPath);
  // Only a 1 against a 0 counts as a mismatch; a 2 (no path, or a file that does not open) passes
  // on either side, as with app 1 and no boot path.
  if ((appMarker_ == 1 && bootMarker_ == 0) || (appMarker_ == 0 && bootMarker_ == 1)) {
    Error(ResText(205));
    return 0;
  }
  return 1;
}

int CNormalDlThread::CheckVersionAllowed() {
  if (!IsVersionRefused(msmType_, GetSWVersion())) return 1;
  Error(ResText(267));
  return 0;
}
