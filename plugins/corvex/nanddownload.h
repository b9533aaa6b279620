// A saved factory image written back into a NAND phone over the streaming
// protocol: the Intel-HEX RAM loader and its hello, the image looked up by
// the phone's flash name, the MSM and flash checks, the erase, the security
// mode, one stream per partition, and the restart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/common/input_file.h"
#include "plugins/corvex/download.h"
#include "plugins/corvex/imagefile.h"

namespace corvex {

class CNandDownload : public CDownload {
 public:
  CNandDownload(CDLCmd& cmd, BYTE trusted, std::string msmType, std::string folder, std::string ramLoaderPath,
                DownloadCallback callback, void* context);
  ~CNandDownload() override;

  bool Download() override;

 private:
  bool DownloadRamLoader();
  bool LocateImage();
  // The folder search: the flash-name sub-folder (and its "DataIO"), then
  // the split form, else the first "FactoryImage2*.mbn". False when no
  // usable container is found.
  bool FindContainer();
  // Every partition's blocks lie in order, its data within them, and the
  // bytes to write fit the 32-bit counts of the stream.
  bool PartitionsFit();
  // The open image is whole: the data offset lies within it, it holds the
  // data of every partition where the table puts it, and at least one
  // partition carries data. Checked before anything is erased.
  bool ContainerWhole() const;
  bool CheckImage();
  bool EraseFlash();
  // The blocks the phone's own partition information spans; false when the
  // loader gives none.
  bool QueryEraseBlocks(DWORD& blocks);
  bool SetSecurityMode();
  bool WritePartitions();
  bool WritePartition(const PartitionEntry& partition);

  std::string folder_;
  DWORD dataOffset_ = 0;
  HeaderInfo header_;
  std::vector<PartitionEntry> partitions_;
  std::string flashName_;
  plugins::InputFile image_;
  DWORD total_ = 0;  // block size x the blocks with data of every partition
  BYTE trusted_;
  DWORD blockBytes_ = 0;
};

}  // namespace corvex
