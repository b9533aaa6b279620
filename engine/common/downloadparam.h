// What a page hands to a worker before each start, copied by value:
// DownloadParam (what to download and which checks to make) and NvParam
// (which NV items to save before the download and write back after it).
#pragma once

#include <string>

// The service programming code sent to the phone before NV items are written
// back when the operator gives none: key DEFAULTSPC of section FUNCTION in the
// program folder's config.ini, six digits; the factory code 739218 when the key
// is missing or not six digits.
std::string DefaultSPC();

// Item list files in the program folder, one per NV option.
inline constexpr const char kRfItemList[] = "NV Decoder.ovd";       // backupRF
inline constexpr const char kOrvoNvItemList[] = "Lumora NV File.ovd";  // backupORVONV
inline constexpr const char kQcnItemList[] = "QCN NV File.ovd";     // backupQCN

struct DownloadParam {
  DownloadParam();
  ~DownloadParam();

  int baud;               // line rate of the run in bit/s
  std::string appPath;    // application image; empty when none is downloaded
  std::string bootPath;   // boot image; empty when none is given
  std::string ramPath;    // RAM loader; for a multi-image run its file name in the folder
  std::string spare;      // not copied into the worker
  std::string mulPath;    // folder of a multi-image set
  std::string dlType;     // "MULTI" for a multi-image run; anything else is single-image
  int eraseEFS;           // rebuild the file system area; multi-image: erase the whole flash
  int eraseISO;           // multi-image: format the file system
  int CHECKSUM;           // check the app image's word sum
  int NEWBOOT;            // search a boot image and compare image ids
  int CHECKMATCH;         // the app image name must contain the product name
  int trusted;            // 0 from every page; only the progress plan counts it
};

struct NvParam {
  NvParam();
  ~NvParam();

  int backupESN;     // ESN (item 0) or, on an MEID phone, MEID (item 1943)
  int spare;         // no page sets it; only the progress plan counts it
  int backupRF;      // items of kRfItemList
  int backupORVONV;  // items of kOrvoNvItemList
  int backupQCN;     // items of kQcnItemList
  std::string SPC;   // service programming code, six ASCII digits
};
