// The phone's boot ROM in download mode. Fields big-endian, unless noted;
// every command answers 0x02 (ACK) unless noted, 0x03 (NAK) when it is
// refused or unknown; a refused command changes nothing.
//
//   0x01 write      u24 address (bits 19-0 used), u16 length, data -> RAM
//   0x04 erase      u24 address (bits 19-0), u24 length            -> NOR flash
//   0x05 go         u16 high, u16 low: starts the loader at (high << 16) | low
//                   when anything was loaded, in DownloadState::loaderMode
//   0x06 ping
//   0x07 parameters                 -> 0x08 and the 7 parameter bytes
//   0x0A reset: the phone restarts
//   0x0C version text               -> 0x0D, u8 count, the text
//   0x0F write      u32 address, u16 length, data -> RAM
//   0x40 boot-block information     -> 0x40 and 18 words
//   0x51, 0x52, 0x55 version commands (download_replies.h)
#pragma once

#include "testing/phonesim/phonesim.h"

namespace phonesim {

class BootRomSide : public Side {
 public:
  void Handle(const Bytes& request, Context& context) override;
  void OnRestart(PhoneModel& model) override { model.download.OnRestart(); }
};

}  // namespace phonesim
