// The files of a multi-image set: which file each image type is, under which
// configuration key (section Kestrin) its name is kept, and which files each
// layout of the phone's boot system takes.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace mirrow {

// The layouts named by section MULTYPE.
enum class Layout { MultiImg10_1, MultiImg10_2, MultiImg10_3, SecBoot20_1, SecBoot20_2 };

// The layout a MULTYPE value names, compared without case; false for any
// other value.
bool ParseLayout(const std::string& value, Layout& layout);
// The three "MultiImg10" layouts send some images with their header.
bool IsMultiImg10(Layout layout);

// One file of a set.
struct SetFile {
  enum class Role {
    PartitionTable,  // sent as the partition table
    Image,           // an image of its type
    Header,          // the header an image of its type is opened with
  };
  const char* key;     // key in section Kestrin
  Role role;
  BYTE type;           // the image type (Image, Header)
  DWORD missingIndex;  // the a of code 25 when the file is missing
  bool checked;        // checked for presence before the download
};

// The files of a layout in the order they are collected; PRIBL only when
// not trusted.
std::vector<SetFile> LayoutFiles(Layout layout, bool trusted);

// The order in which a "SecBoot20" layout writes its images; empty for the
// "MultiImg10" layouts, which write every image in ascending type order.
std::vector<BYTE> FixedWriteOrder(Layout layout);

// The file name kept under a Kestrin key when the configuration has none.
std::string DefaultFileName(const char* key);

}  // namespace mirrow
