// Detecting the phone in diagnostic or download mode and reading its
// identity.
#include <cstring>
#include <string>

#include "diag/dmcmd.h"
#include "engine/common/configkeys.h"
#include "engine/common/filehelpers.h"
#include "engine/common/inifile.h"
#include "engine/common/workermessages.h"
#include "engine/worker/downloadthread.h"
#include "engine/worker/restext.h"
#include "engine/worker/retrysteps.h"
#include "engine/worker/textutil.h"
#include "platform/text.h"
#include "protocol/dlcmd.h"

namespace {

constexpr WORD kNvItem20060 = 20060;
constexpr WORD kMeidItem = 1943;
constexpr WORD kNvInactive = 5;
constexpr int kLogTries = 3;

}  // namespace

// Diagnostic mode is tried first, and download mode only if that fails. The MSM type needs the
// chip code and the build or file-version text read during identification, and CalcTotal runs
// after it, before the first 0.1 share.
int CDownloadThread::Detect() {
  Status(ResText(155));
  SendQcdmg();
  if (!IdentifyInDiagMode() && !IdentifyInDownloadMode()) {
    PostNotify(WM_DETECTTHREAD_NOPHONE);
    return 0;
  }
  ReadMsmType();
  CalcTotal();
  AddProgress(0.1);
  return 1;
}

int CDownloadThread::IdentifyInDiagMode() {
  if (!ProbeDiag()) return 0;
  // Set before reading, so SelectMsmType searches the build text rather than the file version.
  foundInDiag_ = 1;
  PostNotify(WM_DETECTTHREAD_FOUNDPHONE);
  ReadIdentityInDiagMode();
  return 1;
}

void CDownloadThread::ReadIdentityInDiagMode() {
  // Each read is best effort: a failure leaves the old value, as cleared by ResetPhoneInfo, and
  // identification still succeeds.
  DisableDiagLogs();
  ReadEsnMeid();
  ReadVersion(2);
  ReadBuildID(2);
  ReadNVItem20060(2);
  ReadISOInfo(2);
}

int CDownloadThread::IdentifyInDownloadMode() {
  if (!ProbeDLNop(3)) return 0;
  foundInDiag_ = 0;
  PostNotify(WM_DETECTTHREAD_FOUNDPHONE);
  ReadIdentityInDownloadMode();
  return 1;
}

void CDownloadThread::ReadIdentityInDownloadMode() {
  VerifyVersion();
  ReadParams(2);
  ReadFileVersionInfo(2);
}

// A phone that misses the status query but answers the version read also counts, and that read has
// already stored the version.
int CDownloadThread::ProbeDiag() { return ProbeStatus(3) || ReadVersion(3); }

int CDownloadThread::ProbeStatus(int tries) {
  if (!dm_) return 0;
  STATUS_S_TYPE status{};
  if (RetryWithPause(tries, 50, stopEvent_, [&] { return dm_->ReadStatus(status) == DMSS_RET_SUCCESS; })) return 1;
  // After a failed probe the worker pauses 500 ms with the stop event.
  plat::Sleep(500, stopEvent_);
  return 0;
}

int CDownloadThread::ProbeDLNop(int tries) {
  if (!dl_ || tries < 1) return 0;
  return RetryWithPause(tries, 100, stopEvent_, [&] {
    DL_RET_E_TYPE r = dl_->DLNop();
    // DL_RET_ALTERNATIVE also counts as an answer and is kept in alternatePing_, which
    // CheckModeMatch uses.
    if (r != DL_RET_SUCCESS && r != DL_RET_ALTERNATIVE) return false;
    alternatePing_ = r == DL_RET_ALTERNATIVE;
    return true;
  });
}

int CDownloadThread::ReadEsnMeid() {
  // The MEID comes first; the ESN is read only when the phone lacks MEID support or the stored
  // MEID is all zero. GETESNMEID is posted only when one of them was read.
  bool read = QueryMEIDSupport(2) && ReadMEID(2);
  if (!read) read = ReadESN(2);
  if (read) PostNotify(WM_DOWNLOADTHREAD_GETESNMEID);
  return read ? 1 : 0;
}

int CDownloadThread::QueryMEIDSupport(int tries) {
  if (!dm_) return 0;
  unsigned short table[65] = {};
  if (!RetryWithPause(tries, 50, stopEvent_, [&] { return dm_->QueryFeature(table, 65) == DMSS_RET_SUCCESS; })) {
    return 0;
  }
  const BYTE* bytes = reinterpret_cast<const BYTE*>(table);
  // A first byte below 103 gives 0 without changing the stored MEID flag.
  if (bytes[0] < 103) return 0;
  int flag = (bytes[kFeatureMeidByte] & kFeatureMeidBit) ? 1 : 0;
  SetMeidFlag(flag);
  return flag;
}

int CDownloadThread::ReadMEID(int tries) {
  if (!dm_) return 0;
  for (int i = 0; i < tries; ++i) {
    NV_S_TYPE packet{};
    packet.item = kMeidItem;
    if (dm_->ReadNV(packet) == DMSS_RET_SUCCESS) {
      // An inactive item or a failed read keeps the MEID stored before, so the flag follows
      // whatever is stored; the loop ends at the first answered read.
      if (packet.nv_stat != kNvInactive) SetMeid(packet.item_data);
      break;
    }
    plat::Sleep(10, stopEvent_);
  }
  BYTE meid[7];
  GetMeid(meid);
  int flag = IsAllZero(meid, sizeof meid) ? 0 : 1;
  SetMeidFlag(flag);
  return flag;
}

int CDownloadThread::ReadESN(int tries) {
  if (!dm_) return 0;
  unsigned long esn = 0;
  if (!RetryWithPause(tries, 50, stopEvent_, [&] { return dm_->ReadESN(esn) == DMSS_RET_SUCCESS; })) return 0;
  SetEsn(static_cast<std::uint32_t>(esn));
  return 1;
}

int CDownloadThread::ReadVersion(int tries) {
  if (!dm_) return 0;
  VERSION_NUMBER_S_TYPE version{};
  if (!RetryWithPause(tries, 50, stopEvent_, [&] {
        // Cleared on each try so that a failed try leaves nothing behind.
        version = VERSION_NUMBER_S_TYPE{};
        return dm_->ReadVersion(version) == DMSS_RET_SUCCESS;
      })) {
    return 0;
  }
  SetSWVersion(FixedText(version.ver_dir, sizeof version.ver_dir));
  // chipCode_ is the model number in decimal; in download mode ReadParams sets it instead.
  chipCode_ = std::to_string(version.mob_model);
  PostNotify(WM_DETECTTHREAD_GETVERSION);
  return 1;
}

int CDownloadThread::ReadBuildID(int tries) {
  if (!dm_) return 0;
  BUILD_ID_S_TYPE build{};
  if (!RetryWithPause(tries, 10, stopEvent_, [&] {
        build = BUILD_ID_S_TYPE{};
        return dm_->ReadBuildID(build) == DMSS_RET_SUCCESS;
      })) {
    return 0;
  }
  std::string text = FixedText(build.build_id, sizeof build.build_id);
  // Only the part before the first space is kept, e.g. "ABC123 REL" gives "ABC123"; without a
  // space the whole text stays.
  text = text.substr(0, text.find(' '));
  buildText_ = text;
  SetProductName(text);
  PostNotify(WM_DETECTTHREAD_GETTYPE);
  return 1;
}

int CDownloadThread::ReadNVItem20060(int tries) {
  if (!dm_) return 0;
  NV_S_TYPE packet{};
  if (!RetryWithPause(tries, 50, stopEvent_, [&] {
        packet = NV_S_TYPE{};
        packet.item = kNvItem20060;
        return dm_->ReadNV(packet) == DMSS_RET_SUCCESS;
      })) {
    return 0;
  }
  // Only the item's first byte is kept, in decimal.
  nvItem20060_ = std::to_string(packet.item_data[0]);
  return 1;
}

int CDownloadThread::ReadISOInfo(int tries) {
  if (!dm_) return 0;
  return RetryWithPause(tries, 10, stopEvent_, [&] { return dm_->ReadISOInfo(iso_) == DMSS_RET_SUCCESS; }) ? 1 : 0;
}

int CDownloadThread::ReadParams(int tries) {
  if (!dl_) return 1;
  PARAMS_S_TYPE params{};
  // A failure does not fail the step; chipCode_ keeps its old value.
  if (RetryWithPause(tries, 50, stopEvent_, [&] { return dl_->DLParamsReq(params) == DL_RET_SUCCESS; })) {
    chipCode_ = std::to_string(params.chipCode);
  }
  return 1;
}

int CDownloadThread::ReadFileVersionInfo(int tries) {
  if (!dl_) return 1;
  RetryWithPause(tries, 50, stopEvent_, [&] { return dl_->ReadFileVersionInfo(fileVersion_) == DL_RET_SUCCESS; });
  return 1;
}

int CDownloadThread::DisableDiagLogs() {
  if (!dm_) return 0;
  // Each setting is sent up to three times without a pause; a setting that never succeeds is
  // ignored.
  auto repeat = [](auto&& command) {
    for (int i = 0; i < kLogTries; ++i) {
      if (command() == DMSS_RET_SUCCESS) return;
    }
  };
  unsigned char mask[26] = {};
  repeat([&] { return dm_->SetLogMask(0); });
  repeat([&] { return dm_->SetMessageLvl(255); });
  repeat([&] { return dm_->SetLogMaskEx(mask, sizeof mask); });
  repeat([&] { return dm_->SetEventReport(0); });
  return 1;
}

void CDownloadThread::ReadMsmType() {
  if (!ini_) return;
  // The list stored under the chip code, or empty if there is none.
  msmType_ = SelectMsmType(ini_->ReadString(cfg::kMsmType, chipCode_, ""));
}

std::string CDownloadThread::SelectMsmType(const std::string& list) const {
  std::string search;
  if (foundInDiag_) {
    search = buildText_;
  } else if (fileVersion_.string[0].text) {
    search = fileVersion_.string[0].text;
  }
  return PickMsmType(list, search);
}

// Example: list "MSM6500, MSM6085" with search text "X6085Y" gives "MSM6085"; with search text
// "X1234Y" the default "MSM6500" is returned.
std::string PickMsmType(const std::string& list, const std::string& searchText) {
  // A list without a comma is returned untrimmed.
  if (list.find(',') == std::string::npos) return list;
  std::size_t at = list.find(',');
  std::string choice = plat::Trim(std::string_view(list).substr(0, at));
  if (searchText.empty()) return choice;
  while (at != std::string::npos) {
    std::size_t next = list.find(',', at + 1);
    std::string entry = plat::Trim(std::string_view(list).substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    // Entries that are not exactly seven characters long are skipped.
    if (entry.size() == 7 && searchText.find(entry.substr(3)) != std::string::npos) return entry;
    at = next;
  }
  return choice;
}

int CDownloadThread::VerifyVersion() {
  // Only MULTI runs send the check; it is sent up to three times with 50 ms pauses, stops at the
  // first failure and never fails the step.
  if (!IsMulti() || !dl_) return 1;
  for (int i = 0; i < 3; ++i) {
    plat::Sleep(50, stopEvent_);
    if (dl_->DLVerifyVersion(512) != DL_RET_SUCCESS) break;
  }
  plat::Sleep(50, stopEvent_);
  return 1;
}
