// What the simulated phone keeps for its download sides: the boot ROM, the
// RAM loader started from it (raw loader) and the streaming loader (started
// the same way from an Intel-HEX loader). The replies the phone gives are
// settings a test may change; the rest is what the host's commands left.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/phonesim/flash_model.h"
#include "testing/phonesim/mode.h"
#include "testing/phonesim/sim_hdlc.h"
#include "testing/phonesim/streamed_image.h"

namespace phonesim {

// The RAM loader's flash information reply.
struct FlashInfoReply {
  bool shortForm = false;  // the name and the block size only
  std::string name = "SIMNOR16";
  std::uint8_t kind = 24;  // the size code: two to the power of it in bytes
  std::vector<Bytes> entries;  // 8 bytes each
  std::array<std::uint32_t, 4> words = {0, 0, 0x10000, 0};  // the third: erase block size
};

// The streaming loader's hello reply.
struct HelloReply {
  std::string magic = "QCOM fast download protocol targ";  // 32 characters
  std::uint8_t version = 3;
  std::uint8_t compatibleVersion = 3;
  std::uint32_t blockSize = 1024;  // largest write; not 0: longer stream writes are refused
  std::uint32_t flashBase = 0;
  std::string flashName = "SIMNAND";
  std::uint16_t windowSize = 1;
  std::vector<std::uint32_t> sectorSizes;
};

enum class NandArea { None, Boot, App };

// A streaming erase: the code alone erases everything.
struct StreamErase {
  bool hasAddress = false;
  bool hasLength = false;
  std::uint32_t address = 0;
  std::uint32_t length = 0;
};

struct DownloadState {
  DownloadState();

  // ---- Replies (settings) ----
  Bytes params = {0x06, 0x02, 0x04, 0x00, 47, 0x00, 0x00};  // after 0x08: versions, BE write size, chip, two more
  std::array<std::uint32_t, 18> bbinfo{};                  // boot-block words, sent big-endian
  std::string bootVersion = "SIMBOOT 1.0";                 // 0x0C's text
  Bytes softVersion = ToBytes("SIMPHONE SW 1.00");         // 0x52's 16 bytes
  std::string softwareVersion = "SIMPHONE-1.0";            // type-1 text of the file version record
  Bytes fileVersion;                                       // 0x56's bytes after 'V'; empty: a record of softwareVersion
  FlashInfoReply flashInfo;
  HelloReply hello;
  Bytes partitionInfo;                                     // 0x82's bytes after the code
  // The mode DLRamGo starts when something was loaded: the RAM loader for a
  // raw loader; a test that hands the phone an Intel-HEX loader sets
  // Mode::Streaming (the phone does not look at what it was given).
  Mode loaderMode = Mode::RamLoader;

  // ---- Boot ROM ----
  SparseMemory ram;             // DLWrite (20-bit addresses) and DLWrite32
  bool started = false;         // DLRamGo started a loader
  std::uint32_t goAddress = 0;
  int goCount = 0;
  std::vector<std::uint16_t> verifiedVersions;  // DLVerifyVersion values
  int bootResets = 0;           // DLReset

  // ---- RAM loader ----
  // Writes and erases go to the open NAND area, else to the NOR array.
  FlashArray nor;
  FlashArray nandBoot{0x4000000, 0x00};
  FlashArray nandApp{0x4000000, 0x00};
  NandArea openArea = NandArea::None;
  int bootInits = 0;            // DLNandBootInit
  int appInits = 0;             // DLNandAppInit (erases the application area)
  int moduleInits = 0;          // DLNandModuleInit
  int nandFins = 0;             // DLNandFin
  std::vector<std::pair<std::uint32_t, std::uint32_t>> efsRebuilds;  // DLRamRebEFS; a length erases NOR
  Bytes bbinfoReceived;         // DLRamSetBBinfo's 72 bytes as they came
  int bbinfoSets = 0;
  // Word i of the received record, read big-endian as the loader reads them all.
  std::uint32_t ReceivedWord(int i) const;
  bool checksumReceived = false;
  std::uint32_t checksumLength = 0;
  std::uint32_t checksumSum = 0;
  int ramResets = 0;            // DLRamReset

  // ---- Streaming loader ----
  bool helloDone = false;       // commands before the hello are refused
  int hellos = 0;
  int securityMode = -1;        // -1: never set
  Bytes partitionTable;         // the phone's table; a different one needs the override
  bool partitionOverride = false;
  int partitionTables = 0;      // tables accepted
  std::vector<StreamErase> streamErases;
  int fileSystemFormats = 0;
  std::vector<StreamedImage> images;  // in the order they were opened
  int openImage = -1;                 // index into images; -1 when none is open
  int streamResets = 0;               // MLDLRamReset

  const StreamedImage* ImageOfType(int type) const;
  const StreamedImage* ImageOfPartition(std::uint32_t first, std::uint32_t last) const;

  // A restart: RAM is lost, no loader runs, nothing stays open. Flash keeps
  // what was written.
  void OnRestart();
};

}  // namespace phonesim
