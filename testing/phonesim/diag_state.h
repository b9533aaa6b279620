// What the simulated phone keeps for its diagnostic side.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace phonesim {

// The mode word of the status reply.
constexpr std::uint16_t kDiagModeOnline = 3;
constexpr std::uint16_t kDiagModeOffline = 6;

// NV item status values of the read and write replies.
constexpr std::uint16_t kNvDone = 0;
constexpr std::uint16_t kNvBadParameter = 6;
constexpr std::uint16_t kNvReadOnly = 7;
constexpr std::uint16_t kNvInactive = 5;

constexpr std::uint16_t kNvEsnItem = 0;      // held in `esn`
constexpr std::uint16_t kNvMeidItem = 1943;  // seven bytes, least significant first

struct NvCell {
  std::vector<std::uint8_t> data = std::vector<std::uint8_t>(128, 0);
  std::uint16_t readStatus = kNvDone;   // what a read answers; the bytes go with
                                        // it whatever it is (an inactive item's
                                        // stale bytes)
  std::uint16_t writeStatus = kNvDone;  // not 0: writes are refused with this status
  int writes = 0;
};

// An item cell holding a value of up to eight bytes, least significant first.
inline NvCell NvValue(std::uint64_t value) {
  NvCell cell;
  for (int i = 0; i < 8; ++i) cell.data[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return cell;
}

struct DiagState {
  // Identity.
  std::uint32_t esn = 0x8012ABCD;
  bool meidFeature = true;        // the MEID bit of the feature table
  int featureMaskSize = 104;      // bytes of the feature table
  int featureSizeStated = -1;     // not -1: the size the reply states instead
  std::string swVersion = "VX100A07";  // eight characters of the version reply
  std::uint8_t chipCode = 47;
  std::string buildText = "X100 V1.07 2024";
  std::string modelText = "X100";
  // ISO area: flag, start, length (0: none), image write address.
  std::uint8_t isoFlag = 1;
  std::uint32_t isoStart = 0x00800000;
  std::uint32_t isoLength = 0x00200000;
  std::uint32_t isoWriteAddress = 0x00800000;

  // NV store; item 0 is the ESN above. Reads of items not held answer
  // kNvInactive. The phone has an MEID (clear meidFeature and the item for
  // a phone without).
  std::map<std::uint16_t, NvCell> nv = {{kNvMeidItem, NvValue(0xA1000012345678)}};

  // Service programming code: NV writes are refused (DIAG error 0x42)
  // until it has been accepted; a restart locks again.
  std::string spc = "739218";
  bool spcUnlocked = false;
  int spcRejected = 0;

  // Mode: online or offline; a reset restarts the phone (online again).
  std::uint16_t mode = kDiagModeOnline;
  int resets = 0;
  int downloaderSwitches = 0;
  int fastbootReboots = 0;

  // The logging settings last asked for.
  std::uint32_t logMask = 0xFFFFFFFF;
  std::uint16_t messageLevel = 0;
  std::vector<std::uint8_t> logMaskEx;
  int eventReport = 1;
};

}  // namespace phonesim
