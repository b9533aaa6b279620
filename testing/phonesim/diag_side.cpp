/*
 * Answers the DIAG commands from DiagState. Each request is dispatched by its first byte and
 * checked for its exact length, then answered with a reply built from the state or with an echo. A
 * wrong length breaks out of the switch to the single bad-length error at the end. Multi-byte
 * fields use the little-endian Put and Get helpers defined here. NV writes need an accepted SPC
 * first, and OnRestart locks them again and sets the mode back to online.
 */
#include "testing/phonesim/diag_side.h"

#include <algorithm>

namespace phonesim {
namespace {

// Command codes and error codes share one enum; kSpcLocked (0x42) is an error, kSpc (0x41) a
// command.
enum : std::uint8_t {
  kVersion = 0x00,
  kEsn = 0x01,
  kStatus = 0x0C,
  kLogMask = 0x0F,
  kMessageLevel = 0x1F,
  kNvRead = 0x26,
  kNvWrite = 0x27,
  kModeChange = 0x29,
  kDownloader = 0x3A,
  kSpc = 0x41,
  kSubsystem = 0x4B,
  kFeatureQuery = 0x51,
  kLogMaskEx = 0x5D,
  kEventReport = 0x60,
  kBuildId = 0x7C,
  kBadCommand = 0x13,
  kBadParameter = 0x14,
  kBadLength = 0x15,
  kSpcLocked = 0x42,
};

constexpr std::uint8_t kOurSubsystem = 0xFA;
constexpr std::uint16_t kSubIsoInfo = 0x0001;
constexpr std::uint16_t kSubFastboot = 0x0002;
// Code byte, u16 item, 128 data bytes and u16 status: 1 + 2 + 128 + 2 = 133.
constexpr size_t kNvPacket = 133;

void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint16_t Get16(const Bytes& b, size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
// Writes exactly width bytes, cutting the text or padding it with NULs. For example, "X100" at
// width 5 gives X100 followed by one NUL.
void PutText(Bytes& b, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) b.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// The error code followed by at most the first 16 request bytes, so a 133-byte NV request gives a
// 17-byte error.
Bytes Error(std::uint8_t code, const Bytes& request) {
  Bytes reply{code};
  reply.insert(reply.end(), request.begin(), request.begin() + static_cast<long>(std::min<size_t>(request.size(), 16)));
  return reply;
}

// The offsets add up as 1 + 11 + 8 + 11 + 8 = 39 for the version, which puts the chip code at 49
// and the total at 55 bytes.
Bytes VersionReply(const DiagState& s) {
  Bytes r{kVersion};
  PutText(r, "Jan 01 2024", 11);
  PutText(r, "12:00:00", 8);
  PutText(r, "Jan 01 2024", 11);
  PutText(r, "12:00:00", 8);
  PutText(r, s.swVersion, 8);
  r.push_back(0);            // station class mark
  r.push_back(6);            // air interface revision
  r.push_back(s.chipCode);   // model
  Put16(r, 0x0107);          // firmware revision
  r.push_back(2);            // slot cycle index
  r.push_back(1);            // hardware major
  r.push_back(0);            // hardware minor
  return r;
}

Bytes StatusReply(const DiagState& s) {
  // Bytes 4-7 hold the ESN, zeros fill up to 32, the mode word takes 32-33, and zeros fill up to
  // 48.
  Bytes r{kStatus, 1, 1, 0};
  Put32(r, s.esn);
  r.resize(32, 0);
  Put16(r, s.mode);
  r.resize(48, 0);
  return r;
}

Bytes BuildIdReply(const DiagState& s) {
  Bytes r{kBuildId, 1, 0, 0};
  Put32(r, 0x000C10E1);
  Put32(r, s.chipCode);
  // A width of size + 1 leaves one trailing NUL after each text.
  PutText(r, s.buildText, s.buildText.size() + 1);
  PutText(r, s.modelText, s.modelText.size() + 1);
  return r;
}

Bytes FeatureReply(const DiagState& s) {
  Bytes r{kFeatureQuery};
  // A negative featureMaskSize sends no mask bytes. featureSizeStated changes only the stated size
  // word: with 104 and 200, the reply states 200 but sends 104 bytes.
  size_t size = static_cast<size_t>(std::max(0, s.featureMaskSize));
  Put16(r, static_cast<std::uint16_t>(s.featureSizeStated < 0 ? s.featureMaskSize : s.featureSizeStated));
  Bytes mask(size, 0);
  if (size > 0) mask[0] = 0x01;
  // The MEID bit is set only when the table reaches byte 102, that is, when it holds at least 103
  // bytes.
  if (size > 102 && s.meidFeature) mask[102] |= 0x04;
  r.insert(r.end(), mask.begin(), mask.end());
  return r;
}

// NV read: the item's data and status; item 0 is the ESN. An item not held
// answers zero bytes.
Bytes NvReadReply(DiagState& s, const Bytes& request) {
  // The reply starts with the request's code and item. Its data is always 128 bytes, with stored
  // data copied over the zeros.
  Bytes r(request.begin(), request.begin() + 3);
  std::uint16_t item = Get16(request, 1);
  Bytes data(128, 0);
  std::uint16_t status = kNvInactive;
  if (item == kNvEsnItem) {
    for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(s.esn >> (8 * i));
    status = kNvDone;
  } else if (auto it = s.nv.find(item); it != s.nv.end()) {
    std::copy(it->second.data.begin(), it->second.data.end(), data.begin());
    status = it->second.readStatus;
  }
  r.insert(r.end(), data.begin(), data.end());
  Put16(r, status);
  return r;
}

// NV write: refused while locked, or with the item's write status.
Bytes NvWriteReply(DiagState& s, const Bytes& request) {
  if (!s.spcUnlocked) return Error(kSpcLocked, request);
  std::uint16_t item = Get16(request, 1);
  // operator[] creates a default cell for an unheld item, with write status kNvDone, so a write to
  // any new item adds it to the store.
  NvCell& cell = s.nv[item];
  std::uint16_t status = cell.writeStatus;
  if (status == kNvDone) {
    // Request bytes 3-130 are the 128 data bytes. The echo below keeps the first 131 bytes and
    // replaces the request's status field with the cell's status.
    cell.data.assign(request.begin() + 3, request.begin() + 131);
    cell.readStatus = kNvDone;
    ++cell.writes;
    if (item == kNvEsnItem) {
      // Reads of item 0 come from esn, not from the cell, so a write to it must update esn to be
      // seen.
      s.esn = static_cast<std::uint32_t>(cell.data[0] | cell.data[1] << 8 | cell.data[2] << 16 | cell.data[3] << 24);
    }
  }
  Bytes r(request.begin(), request.begin() + 131);
  Put16(r, status);
  return r;
}

}  // namespace

void DiagSide::Handle(const Bytes& request, Context& context) {
  DiagState& s = context.Model().diag;
  const size_t n = request.size();
  switch (request[0]) {
    case kVersion:
      context.Reply(VersionReply(s));
      return;
    case kEsn: {
      Bytes r{kEsn};
      Put32(r, s.esn);
      context.Reply(r);
      return;
    }
    case kStatus:
      context.Reply(StatusReply(s));
      return;
    case kLogMask:
      if (n != 5) break;
      s.logMask = static_cast<std::uint32_t>(request[1] | request[2] << 8 | request[3] << 16 | request[4] << 24);
      context.Reply(request);
      return;
    case kMessageLevel:
      if (n != 3) break;
      s.messageLevel = Get16(request, 1);
      context.Reply(request);
      return;
    case kNvRead:
    case kNvWrite:
      if (n != kNvPacket) break;
      // The exact length of 133 ensures the fixed offsets used by NvReadReply and NvWriteReply lie
      // inside the request.
      context.Reply(request[0] == kNvRead ? NvReadReply(s, request) : NvWriteReply(s, request));
      return;
    case kModeChange: {
      if (n != 3) break;
      std::uint16_t mode = Get16(request, 1);
      // On a reset (2), the phone restarts first and the echo is given afterwards. Any other mode
      // answers a bad-parameter error and changes nothing.
      if (mode == 0 || mode == 1) {
        s.mode = kDiagModeOffline;
      } else if (mode == 4) {
        s.mode = kDiagModeOnline;
      } else if (mode == 2) {
        ++s.resets;
        context.Restart();
      } else {
        context.Reply(Error(kBadParameter, request));
        return;
      }
      context.Reply(request);
      return;
    }
    case kDownloader:
      if (n != 1) break;
      ++s.downloaderSwitches;
      context.Reply(request);
      context.SwitchMode(Mode::BootRom);
      return;
    case kSpc: {
      if (n != 7) break;
      // The six bytes after the code are compared as text with spc. A refusal is counted but does
      // not undo an earlier unlock.
      bool ok = std::string(request.begin() + 1, request.end()) == s.spc;
      if (ok) s.spcUnlocked = true;
      else ++s.spcRejected;
      context.Reply({kSpc, static_cast<std::uint8_t>(ok ? 1 : 0)});
      return;
    }
    case kSubsystem: {
      if (n != 4) break;
      std::uint16_t command = Get16(request, 2);
      // A wrong subsystem or a command other than 1 or 2 answers unknown-command.
      if (request[1] != kOurSubsystem || (command != kSubIsoInfo && command != kSubFastboot)) {
        context.Reply(Error(kBadCommand, request));
        return;
      }
      Bytes r = request;
      if (command == kSubIsoInfo) {
        r.push_back(s.isoFlag);
        Put32(r, s.isoStart);
        Put32(r, s.isoLength);
        Put32(r, s.isoWriteAddress);
      } else {
        ++s.fastbootReboots;
        context.Restart();
      }
      context.Reply(r);
      return;
    }
    case kFeatureQuery:
      context.Reply(FeatureReply(s));
      return;
    case kLogMaskEx: {
      // The length field must equal the number of bytes after the 3-byte header. For example, 5D
      // 02 00 AA BB has n = 5 = 3 + 2 and is accepted.
      if (n < 3 || n != 3u + Get16(request, 1)) break;
      s.logMaskEx.assign(request.begin() + 3, request.end());
      context.Reply(request);
      return;
    }
    case kEventReport:
      if (n != 2) break;
      s.eventReport = request[1];
      context.Reply(request);
      return;
    case kBuildId:
      context.Reply(BuildIdReply(s));
      return;
    default:
      context.Reply(Error(kBadCommand, request));
      return;
  }
  // Reached only through a break, meaning the length check failed.
  context.Reply(Error(kBadLength, request));
}

void DiagSide::OnRestart(PhoneModel& model) {
  model.diag.mode = kDiagModeOnline;
  model.diag.spcUnlocked = false;
}

}  // namespace phonesim
