/*
 * Gives the parameter structs their starting values; each NvParam reads its code through
 * DefaultSPC, which opens config.ini every time.
 */
#include "engine/common/downloadparam.h"

#include <algorithm>

#include "engine/common/appfolder.h"
#include "engine/common/inifile.h"

std::string DefaultSPC() {
  std::string code = CIniFile(GetAppDir() + "config.ini").ReadString(cfg::kDefaultSpc);
  // Only exactly six ASCII digits pass: "12345" or "73921a" falls back to the default.
  bool sixDigits = code.size() == 6 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
  return sixDigits ? code : cfg::kDefaultSpc.fallback;
}

DownloadParam::DownloadParam()
    : baud(460800), eraseEFS(0), eraseISO(0), CHECKSUM(0), NEWBOOT(0), CHECKMATCH(0), trusted(0) {}

DownloadParam::~DownloadParam() = default;

NvParam::NvParam() : backupESN(0), spare(0), backupRF(0), backupORVONV(0), backupQCN(0), SPC(DefaultSPC()) {}

NvParam::~NvParam() = default;
