// The vendor RAM loader, started by the boot ROM's go from a raw loader.
// Fields big-endian; every command answers 0x02 (ACK) unless noted, 0x03
// (NAK) when it is refused or unknown; a refused command changes nothing.
// Writes and erases go to the open NAND area, else to the NOR array.
//
//   0x41 NAND application area: opens it, erased     -> 0x41
//   0x42 NAND finish: closes the open area (none open: NAK)
//   0x43 NAND boot area: opens it                    -> 0x43
//   0x44 NAND module init                            -> 0x44
//   0x80 read       u32 address, u32 length (at most 4096) -> 0x80 0x02, u32 length, data
//   0x81 write      u32 address, u32 length, data
//   0x81 alone: partition information                -> 0x82 and DownloadState::partitionInfo
//   0x84 erase      u32 address, u32 length
//   0x86 ping
//   0x8A reset: the phone restarts
//   0x8F write      u32 address, u16 length, data
//   0x8F boot-block information: u32 72, then 72 bytes (kept as they came)
//   0x90 checksum   u32 length, u32 sum
//   0x91 flash information                           -> 0x92 ...
//   0x93 file system rebuild: u32 first, u32 second; a second value erases
//        that many bytes of NOR from the first
//   0x51, 0x52, 0x55 version commands (download_replies.h)
#pragma once

#include "testing/phonesim/phonesim.h"

namespace phonesim {

class RamLoaderSide : public Side {
 public:
  void Handle(const Bytes& request, Context& context) override;
  void OnRestart(PhoneModel& model) override { model.download.OnRestart(); }
};

}  // namespace phonesim
