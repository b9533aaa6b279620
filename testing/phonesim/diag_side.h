// The phone's diagnostic side: the public DIAG commands the host uses, with
// little-endian fields, framed like every other mode.
//
//   0x00 version        -> 55 bytes: dates, times, 8-char version at 39, chip code at 49
//   0x01 ESN            -> 0x01, u32
//   0x0C status         -> 48 bytes: ESN at 4, mode word at 32
//   0x0F log mask       u32 mask             -> echo
//   0x1F message level  u16 level            -> echo
//   0x26 NV read        u16 item, 128 data, u16 status -> the same with data and status
//   0x27 NV write       the same              -> echo with the status
//   0x29 mode change    u16 (0/1 offline, 2 reset, 4 online) -> echo
//   0x3A downloader     -> 0x3A, then the port speaks the boot ROM's protocol
//   0x41 SPC            6 digits             -> 0x41, u8 1 accepted / 0 refused
//   0x4B subsystem      u8 0xFA, u16 command -> echo of the four bytes, then:
//                         0x0001 ISO area: u8 flag, u32 start, u32 length, u32 write address
//                         0x0002 reboot into fastboot: nothing (the phone restarts)
//   0x51 feature query  -> 0x51, u16 size, size mask bytes (bit 2 of byte 102: MEID)
//   0x5D ext. log mask  u16 length, mask bytes -> echo
//   0x60 event report   u8 enable            -> echo
//   0x7C ext. build id  -> 0x7C, u8 1, 2 reserved, u32 hw version, u32 model, build text NUL, model text NUL
// Errors answer 0x13 (unknown command), 0x14 (bad parameter), 0x15 (bad
// length) or 0x42 (locked by the service programming code), followed by
// the request's first bytes.
#pragma once

#include "testing/phonesim/phonesim.h"

namespace phonesim {

class DiagSide : public Side {
 public:
  void Handle(const Bytes& request, Context& context) override;
  void OnRestart(PhoneModel& model) override;
};

}  // namespace phonesim
