/*
 * Holds the table of set files and the MULTYPE layout names, and derives from a layout which files
 * are collected and in what write order. Each SetFile gives its Kestrin key, role, image type, the
 * index reported when it is missing, and whether it is checked before the download. Layout names
 * are matched without case, and file names fall back to the built-in Kestrin list.
 */
#include "plugins/mirrow/image_set.h"

#include <strings.h>

#include <cstring>

#include "engine/common/configkeys.h"

namespace mirrow {
namespace {

using Role = SetFile::Role;

// Headers share their image's type, so OEMBL and OEMBLH both use 4 and differ only in role.
constexpr SetFile kPartition{"PARTITION", Role::PartitionTable, 0, 1, true};
constexpr SetFile kPriBl{"PRIBL", Role::Image, 1, 2, true};
constexpr SetFile kConfigData{"QCSBLH", Role::Image, 2, 5, false};  // checked once the flash is known
constexpr SetFile kQcsbl{"QCSBL", Role::Image, 3, 3, true};
constexpr SetFile kOemBl{"OEMBL", Role::Image, 4, 4, true};
constexpr SetFile kOemBlHeader{"OEMBLH", Role::Header, 4, 6, true};
constexpr SetFile kAmssHeader{"AMSSH", Role::Header, 5, 7, true};
constexpr SetFile kAmss{"AMSS", Role::Image, 5, 8, true};
constexpr SetFile kAppsBoot{"APPSBOOT", Role::Image, 10, 12, true};
constexpr SetFile kApps{"APPS", Role::Image, 6, 13, true};
constexpr SetFile kAppsBootHeader{"APPSBOOTH", Role::Header, 10, 15, true};
constexpr SetFile kAppsHeader{"APPSH", Role::Header, 6, 16, true};
constexpr SetFile kDbl{"DBL", Role::Image, 15, 9, true};
constexpr SetFile kFsbl{"FSBL", Role::Image, 17, 10, true};
constexpr SetFile kOsbl{"OSBL", Role::Image, 16, 11, true};
constexpr SetFile kDsp1{"DSP1", Role::Image, 13, 14, true};

struct LayoutName {
  const char* name;
  Layout layout;
};
// The lookup is linear and ignores case, so "multiimg10_1" also matches.
constexpr LayoutName kLayoutNames[] = {
    {"MultiImg10_1", Layout::MultiImg10_1}, {"MultiImg10_2", Layout::MultiImg10_2},
    {"MultiImg10_3", Layout::MultiImg10_3}, {"SecBoot20_1", Layout::SecBoot20_1},
    {"SecBoot20_2", Layout::SecBoot20_2},
};

}  // namespace

bool ParseLayout(const std::string& value, Layout& layout) {
  for (const LayoutName& n : kLayoutNames) {
    if (strcasecmp(value.c_str(), n.name) == 0) {
      layout = n.layout;
      return true;
    }
  }
  return false;
}

bool IsMultiImg10(Layout layout) {
  return layout == Layout::MultiImg10_1 || layout == Layout::MultiImg10_2 || layout == Layout::MultiImg10_3;
}

std::vector<SetFile> LayoutFiles(Layout layout, bool trusted) {
  std::vector<SetFile> files;
  if (IsMultiImg10(layout)) {
    files.push_back(kPartition);
    // A trusted set leaves out PRIBL, so type 1 is neither checked nor written.
    if (!trusted) files.push_back(kPriBl);
    files.insert(files.end(), {kConfigData, kQcsbl, kOemBl, kOemBlHeader, kAmssHeader, kAmss});
    // MultiImg10_1 adds nothing here; _2 adds both apps images and their headers, _3 only the apps
    // boot image and its header.
    if (layout == Layout::MultiImg10_2) files.insert(files.end(), {kAppsBoot, kApps, kAppsBootHeader, kAppsHeader});
    if (layout == Layout::MultiImg10_3) files.insert(files.end(), {kAppsBoot, kAppsBootHeader});
  } else {
    // Every other layout is a SecBoot20 one, with no headers and no PRIBL whatever trusted is.
    files = {kPartition, kDbl, kFsbl, kOsbl, kAmss};
    if (layout == Layout::SecBoot20_2) files.insert(files.end(), {kAppsBoot, kApps, kDsp1});
  }
  return files;
}

std::vector<BYTE> FixedWriteOrder(Layout layout) {
  switch (layout) {
    // This writes 15, 16, 17 (DBL, OSBL, FSBL), unlike the collection order DBL, FSBL, OSBL.
    case Layout::SecBoot20_1: return {15, 16, 17, 5};
    case Layout::SecBoot20_2: return {15, 16, 17, 5, 10, 6, 13};
    // Empty tells DownloadImages to use ascending type order.
    default: return {};
  }
}

std::string DefaultFileName(const char* key) {
  for (const cfg::TextKey& k : cfg::kKestrinFiles) {
    // The key must match exactly, case included; an unknown key gives an empty name, so the path
    // becomes the folder alone.
    if (std::strcmp(k.key, key) == 0) return k.fallback;
  }
  return {};
}

}  // namespace mirrow
