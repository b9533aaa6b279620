#include "app/nvwritethread.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "diag/dmcmd.h"
#include "engine/common/downloadparam.h"
#include "engine/common/langtable.h"
#include "engine/common/nvfile.h"
#include "engine/worker/attext.h"
#include "platform/event.h"
#include "platform/serialport.h"
#include "platform/timing.h"

const UINT WM_NVWRITE_REPORT = plat::RegisterWindowMessage("WM_NVWRITE_REPORT");

namespace {

constexpr DWORD kLineRate = 115200;
constexpr DWORD kQcdmgPauseMs = 100;
constexpr int kOfflineRounds = 2;
constexpr int kStatusReads = 5;
constexpr DWORD kStatusPauseMs = 1000;
constexpr int kWriteTries = 5;
constexpr unsigned short kFeatureWords = 65;
constexpr unsigned short kFeatureTableReachesMeid = 103;

const char kOk[] = "\t\t\t\t\t\t\t\tOK!!!";
const char kFail[] = "\t\t\t\t\t\t\t\tFAIL!!!";

std::string WriteLine(const std::string& name, int id) {
  char number[16];
  std::snprintf(number, sizeof number, "(%d)", id);
  return "Write " + name + number;
}

}  // namespace

CNVWriteThread::CNVWriteThread(plat::MailboxPtr owner) : owner_(std::move(owner)) {
  stopEvent_ = plat::CreateEvent(false);
  dm_ = std::make_unique<CDMCmd>(stopEvent_);
}

CNVWriteThread::~CNVWriteThread() {
  ClosePort();
  dm_.reset();
  plat::CloseHandle(stopEvent_);
}

void CNVWriteThread::SetJob(NvWriteJob job) {
  if (!IsRunning()) job_ = std::move(job);
}

void CNVWriteThread::Stop() { plat::SetEvent(stopEvent_); }

void CNVWriteThread::BeforeStart() { plat::ResetEvent(stopEvent_); }

std::vector<NvWriteReport> CNVWriteThread::TakeReports() {
  std::lock_guard<std::mutex> lock(reportsMutex_);
  return std::exchange(reports_, {});
}

void CNVWriteThread::Report(NvWriteReport report) {
  {
    std::lock_guard<std::mutex> lock(reportsMutex_);
    reports_.push_back(std::move(report));
  }
  if (owner_) owner_->Post(WM_NVWRITE_REPORT, 0, 0, reinterpret_cast<std::uintptr_t>(this));
}

void CNVWriteThread::AddLog(const std::string& text) { Report({NvWriteReport::Log, text, 0}); }

void CNVWriteThread::SetProgress(int percent) { Report({NvWriteReport::Progress, {}, percent}); }

void CNVWriteThread::NvWriteThreadProc() {
  if (OpenPort()) {
    SendQcdmg(port_);
    if (GoOffline()) {
      SendSpc();
      CNVFile nv;
      nv.LoadStruct(kRfItemList);
      nv.LoadStruct(kOrvoNvItemList);
      nv.ClearItems();
      nv.SetMEIDFlag(QueryMEIDSupport());
      incomplete_ = false;
      // A backup that fails its check was changed after it was written:
      // nothing of it, its identity line least of all, goes into the phone.
      if (nv.LoadBackup(job_.filePath)) {
        WriteItems(nv);
        WriteIdentity(nv);
      } else {
        AddLog("      Read NV items from backup file FAIL!!!");
        incomplete_ = true;
      }
      if (nv.GetMEIDNotSupported()) {
        AddLog("Phone is not support MEID! Write MEID FAIL!!!");
        incomplete_ = true;
      }
      SetProgress(100);
      AddLog(GetResString(186));
      dm_->ChangeMode(MODE_RESET_F);
      ClosePort();
      // A restore that left items behind must not end as a success.
      AddLog(incomplete_ ? "Write NV FAIL!" : "Write NV OK!");
    }
    ClosePort();
  }
  Report({NvWriteReport::End, {}, 0});
}

bool CNVWriteThread::OpenPort() {
  if (job_.port.empty()) {
    AddLog(GetResString(203));
    return false;
  }
  HANDLE port = plat::OpenSerialPort(job_.port);
  if (port == INVALID_HANDLE_VALUE) {
    AddLog(GetResString(159));
    return false;
  }
  // Reads return at once with what is queued.
  plat::SetPortLine(port, kLineRate, 8, 0);
  plat::PurgePort(port);
  port_ = port;
  dm_->Attach(port_);
  return true;
}

void CNVWriteThread::ClosePort() {
  if (IsNullHandle(port_)) return;
  dm_->Detach();
  plat::CloseHandle(port_);
  port_ = nullptr;
}

void CNVWriteThread::SendQcdmg(HANDLE port) {
  WriteAtText(port, stopEvent_, "AT$QCDMG\r", kQcdmgPauseMs);
}

bool CNVWriteThread::GoOffline() {
  AddLog(GetResString(162));
  for (int round = 0; round < kOfflineRounds; ++round) {
    dm_->ChangeMode(MODE_OFFLINE_F);
    for (int i = 0; i < kStatusReads; ++i) {
      plat::Sleep(kStatusPauseMs, stopEvent_);
      STATUS_S_TYPE status{};
      if (dm_->ReadStatus(status) == DMSS_RET_SUCCESS && IsOfflineMode(status)) {
        return true;
      }
    }
  }
  AddLog(GetResString(160));
  return false;
}

void CNVWriteThread::SendSpc() {
  // The phone's answer does not stop the restore: a refused code shows as
  // refused item writes.
  SPC_S_TYPE spc{};
  std::strncpy(spc.sec_code, job_.spc.c_str(), sizeof spc.sec_code);
  dm_->CheckSPC(spc);
}

bool CNVWriteThread::QueryMEIDSupport() {
  unsigned short table[kFeatureWords] = {};
  dm_->QueryFeature(table, kFeatureWords);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(table);
  return table[0] >= kFeatureTableReachesMeid && (bytes[kFeatureMeidByte] & kFeatureMeidBit) != 0;
}

void CNVWriteThread::WriteItems(CNVFile& nv) {
  std::vector<WORD> ids;
  std::vector<std::string> names;
  nv.GetBackupItems(ids, names);
  const std::size_t n = ids.size();
  for (std::size_t i = 0; i < n; ++i) {
    NV_S_TYPE packet{};
    packet.item = ids[i];
    nv.GetItem(ids[i], packet.item_data);
    WritePacket(packet, WriteLine(names[i], ids[i]));
    SetProgress(static_cast<int>(i * 100 / n));
  }
}

void CNVWriteThread::WriteIdentity(CNVFile& nv) {
  NV_S_TYPE packet{};
  WORD id = 0;
  if (!nv.ReadEsnMeidFromBackup(job_.filePath, packet.item_data, id)) {
    AddLog("      Read ESN/MEID form backup file FAIL!!!");
    return;
  }
  packet.item = id;
  WritePacket(packet, WriteLine("ESN/MEID", 0));
}

void CNVWriteThread::WritePacket(const NV_S_TYPE& packet, std::string line) {
  bool written = false;
  for (int i = 0; i < kWriteTries && !written; ++i) written = dm_->WriteNV(packet) == DMSS_RET_SUCCESS;
  if (!written) incomplete_ = true;
  AddLog(line + (written ? kOk : kFail));
}
