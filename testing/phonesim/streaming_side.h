// The streaming loader, started by the boot ROM's go from an Intel-HEX
// loader. Fields little-endian unless noted; refusals and unknown commands
// answer 0x0D (u32 error code 1); a refused command changes nothing. Every
// command but the hello is refused until a hello was answered.
//
//   0x01 hello: the 32 characters "QCOM fast download protocol host", u8
//        version, u8 lowest version, u8 features -> 0x02, 32 characters,
//        versions, u32 block size, u32 flash base (big-endian), u8 length
//        and flash name, u16 window (big-endian), u16 count, count u32 sizes
//   0x03 read       u32 address, u16 length (big-endian) -> 0x04, address, RAM data
//   0x07 write      u32 offset, data: into the open image -> 0x08, offset
//   0x0B reset: the phone restarts                         -> 0x0C
//   0x15 close the open image                              -> 0x16
//   0x17 security mode, u8                                 -> 0x18
//   0x19 partition table: u8 override, table               -> 0x1A, u8 status:
//        0 taken; 1 not taken, it differs from the phone's and no override
//   0x1B open: u8 type [, header bytes]; or 0x82, u32 first, u32 last -> 0x1C 0x00
//   0x1D erase: alone the whole flash; u32 address [, u32 length]     -> 0x1E
//   0x1F format the file system                            -> 0x20 0x00
//   0x81 partition information                             -> 0x82 and DownloadState::partitionInfo
#pragma once

#include "testing/phonesim/phonesim.h"

namespace phonesim {

class StreamingSide : public Side {
 public:
  void Handle(const Bytes& request, Context& context) override;
  void OnRestart(PhoneModel& model) override { model.download.OnRestart(); }
};

}  // namespace phonesim
