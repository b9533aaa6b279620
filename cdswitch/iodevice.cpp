/*
 * Implements the SCSI service over a ScsiPort. Open lists candidate devices, keeps the first whose
 * name passes config.ini's filter and opens its /dev/sg node. Read and Write both go through
 * Command, which fills an SG_IO header, retries, and then judges the status and sense data. Open
 * replaces any device held before, and the destructor closes it.
 */
#include "cdswitch/iodevice.h"

#include <scsi/sg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/common/appfolder.h"
#include "engine/common/inifile.h"
#include "engine/devices/devicesource.h"
#include "engine/devices/portfilter.h"
#include "platform/timing.h"

namespace {

// These are the limits Command checks before any ioctl: CDB length, data length and the size of
// the sense buffer handed to the driver.
constexpr unsigned int kMaxCdb = 16;
constexpr unsigned int kMaxData = 65536;
constexpr unsigned char kSenseBytes = 32;
constexpr int kTries = 3;
constexpr DWORD kRetryPauseMs = 500;
constexpr DWORD kFailedWritePauseMs = 10;
constexpr int kDriverSense = 0x08;  // driver status bit: sense data are valid
constexpr unsigned int kDefaultTimeoutSeconds = 3;

// Sense key, additional sense code and qualifier all zero, in the fixed or
// the descriptor format.
bool SenseClear(const unsigned char* sense, int length) {
  if (length <= 0) return true;
  const int code = sense[0] & 0x7F;
  auto at = [&](int i) { return i < length ? sense[i] : 0; };
  // Codes 0x72 and 0x73 are the descriptor format, with key, ASC and ASCQ in bytes 1 to 3.
  // Otherwise the fixed format's bytes 2, 12 and 13 are read, and bytes past length count as zero.
  if (code == 0x72 || code == 0x73) return (at(1) & 0x0F) == 0 && at(2) == 0 && at(3) == 0;
  return (at(2) & 0x0F) == 0 && at(12) == 0 && at(13) == 0;
}

// GOOD, CONDITION MET and the intermediate statuses end a command normally.
bool StatusGood(unsigned char status) {
  // Masking with 0x7E ignores the lowest and highest bits, so for example 0x02 fails while 0x10
  // passes.
  switch (status & 0x7E) {
    case 0x00: case 0x04: case 0x10: case 0x14: return true;
    default: return false;
  }
}

}  // namespace

bool IOInterface::Read(const unsigned char* cdb, unsigned int cdbLength, unsigned char* buffer,
                       unsigned int bufferLength) {
  return Read(cdb, cdbLength, buffer, bufferLength, kDefaultTimeoutSeconds);
}

bool IOInterface::Write(const unsigned char* cdb, unsigned int cdbLength, const unsigned char* data,
                        unsigned int dataLength) {
  return Write(cdb, cdbLength, data, dataLength, kDefaultTimeoutSeconds);
}

std::vector<std::string> CdromPatterns(const std::vector<std::string>& usbTypes) {
  std::vector<std::string> patterns;
  for (const std::string& type : usbTypes) {
    if (type.size() >= 4) patterns.push_back(type.substr(4));
  }
  return patterns;
}

bool MatchesCdromFilter(const std::string& name, const std::vector<std::string>& patterns) {
  // "ORVO" is required before any pattern is tried. An empty pattern then matches every such name,
  // and an empty pattern list matches none.
  if (name.find("ORVO") == std::string::npos) return false;
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return name.find(p) != std::string::npos; });
}

CIODevice::CIODevice() : CIODevice(SystemScsiPort()) {}

CIODevice::CIODevice(ScsiPort& port) : port_(port) {}

CIODevice::~CIODevice() { CloseDevice(); }

void CIODevice::CloseDevice() {
  if (record_.handle >= 0) port_.Close(record_.handle);
  record_ = DeviceRecord();
}

bool CIODevice::Open(int deviceType, const char* /*name*/) {
  std::vector<DeviceRecord> list;
  if (deviceType == 0 || deviceType == 1) {
    list = ListUsbScsiDevices(deviceType == 0 ? 0 : 5);
  } else if (deviceType == 2) {
    // Serial ports get no devicePath, so a match returns true with handle -1, and later commands
    // on it fail.
    for (const auto& d : devices::ListPresentDevices(devices::DeviceClass::Ports)) {
      DeviceRecord r;
      r.friendlyName = d.friendlyName;
      r.description = d.description;
      r.instanceId = d.instanceId;
      list.push_back(std::move(r));
    }
  } else {
    return false;
  }
  const std::vector<std::string> patterns =
      CdromPatterns(ReadDeviceFilter(CIniFile(GetAppDir() + "config.ini")).usbTypes);
  for (DeviceRecord& r : list) {
    // Serial ports are matched by friendly name, SCSI devices by instance id.
    if (!MatchesCdromFilter(deviceType == 2 ? r.friendlyName : r.instanceId, patterns)) continue;
    // The held device is closed only once a new match is found, so an Open that finds nothing
    // keeps the previous device.
    CloseDevice();
    r.handle = r.devicePath.empty() ? -1 : port_.Open(r.devicePath.c_str());
    record_ = std::move(r);
    return true;
  }
  return false;
}

long CIODevice::Command(const unsigned char* cdb, unsigned int cdbLength, bool fromDevice, unsigned char* data,
                        unsigned int dataLength, unsigned int timeoutSeconds) {
  if (record_.handle < 0 || cdbLength > kMaxCdb || dataLength > kMaxData) return -1;
  if ((cdbLength > 0 && !cdb) || (dataLength > 0 && !data)) return -1;
  unsigned char command[kMaxCdb] = {};
  if (cdbLength > 0) std::memcpy(command, cdb, cdbLength);
  unsigned char sense[kSenseBytes];
  sg_io_hdr_t hdr;
  bool callOk = false;
  long transferred = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    std::memset(&hdr, 0, sizeof hdr);
    std::memset(sense, 0, sizeof sense);
    // The incoming buffer is zeroed on every attempt, so a retry cannot leave bytes from an
    // earlier failed try.
    if (fromDevice && dataLength > 0) std::memset(data, 0, dataLength);
    hdr.interface_id = 'S';
    hdr.dxfer_direction = dataLength == 0 ? SG_DXFER_NONE : fromDevice ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
    hdr.cmd_len = static_cast<unsigned char>(cdbLength);
    hdr.mx_sb_len = kSenseBytes;
    hdr.dxfer_len = dataLength;
    hdr.dxferp = dataLength > 0 ? data : nullptr;
    hdr.cmdp = command;
    hdr.sbp = sense;
    hdr.timeout = timeoutSeconds * 1000;
    const int r = port_.Ioctl(record_.handle, SG_IO, &hdr);
    // Success of the ioctl alone is not enough: any host status, or any driver status beyond the
    // sense-valid bit, marks a transport failure.
    const bool transportFailed = r == 0 && (hdr.host_status != 0 || (hdr.driver_status & ~kDriverSense) != 0);
    const bool ioError = (r != 0 && errno == EIO) || transportFailed;
    callOk = r == 0 && !transportFailed;
    // resid is what the driver did not transfer. For example, 512 bytes requested with resid 12
    // give 500, clamped into 0..dataLength.
    transferred = callOk ? std::clamp<long>(static_cast<long>(dataLength) - hdr.resid, 0, dataLength) : 0;
    // The loop stops on any other ioctl error or on a call that moved bytes. Otherwise it pauses
    // kRetryPauseMs and tries again, at most kTries times.
    if (!ioError && !(callOk && transferred == 0)) break;
    plat::Sleep(kRetryPauseMs);
  }
  // Only the last attempt counts: a failed call, an abnormal status, or sense with a nonzero key,
  // ASC or ASCQ rejects it.
  if (!callOk || !StatusGood(hdr.status) || !SenseClear(sense, std::min<int>(hdr.sb_len_wr, kSenseBytes))) return -1;
  return transferred;
}

bool CIODevice::Read(const unsigned char* cdb, unsigned int cdbLength, unsigned char* buffer,
                     unsigned int bufferLength, unsigned int timeoutSeconds) {
  // The data land in a buffer of this call and reach the caller only when
  // the command succeeded, as far as they were transferred.
  std::vector<unsigned char> data(bufferLength);
  if (bufferLength > 0 && !buffer) return false;
  long transferred = Command(cdb, cdbLength, true, data.data(), bufferLength, timeoutSeconds);
  if (transferred < 0) return false;
  // The caller's buffer is zeroed only after success, so bytes beyond the transferred count read
  // as zero; a zero-byte transfer still returns false.
  if (bufferLength > 0) std::memset(buffer, 0, bufferLength);
  if (transferred == 0) return false;
  std::memcpy(buffer, data.data(), static_cast<size_t>(transferred));
  return true;
}

bool CIODevice::Write(const unsigned char* cdb, unsigned int cdbLength, const unsigned char* data,
                      unsigned int dataLength, unsigned int timeoutSeconds) {
  std::vector<unsigned char> copy;
  // When data is null with a nonzero length, or the length exceeds kMaxData, the copy stays short
  // and the write fails without sending a command.
  if (data && dataLength <= kMaxData) copy.assign(data, data + dataLength);
  bool ok = copy.size() == dataLength && Command(cdb, cdbLength, false, copy.data(), dataLength, timeoutSeconds) >= 0;
  if (!ok) plat::Sleep(kFailedWritePauseMs);
  return ok;
}
