// A saved flash image written back into a NOR phone through the vendor RAM
// loader: the boot-block information, the raw RAM loader, the size check,
// the file system area rebuilt over the whole flash, the image written from
// address 0, and the restart.
#pragma once

#include <cstdint>
#include <string>

#include "plugins/corvex/download.h"
#include "protocol/dl_types.h"

namespace corvex {

// The flash capacity in bytes of a size code (two to the power of the code,
// 4 to 64 MiB); 0 for a code with no known capacity.
std::uint64_t FlashSizeFromCode(DWORD code);

class CNorDownload : public CDownload {
 public:
  CNorDownload(CDLCmd& cmd, std::string msmType, std::string imagePath, std::string ramLoaderPath,
               DownloadCallback callback, void* context);
  ~CNorDownload() override;

  bool Download() override;

 private:
  bool DownloadRamLoader();
  bool CheckImageSize();
  bool EraseFlash();
  bool WriteImage();

  BBINFO_S_TYPE bbinfo_{};
  FLASH_INFO_TYPE flashInfo_{};
  DWORD eraseBlock_ = 0;
};

}  // namespace corvex
