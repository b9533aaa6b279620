// A multi-image set for runs against the simulated phone: the files of a
// set's folder for the layout MultiImg10_2 on flash K9F1G08, with the
// streaming loader as Intel-HEX text, by file name. pattern(size, seed)
// gives each file its bytes.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "plugins/common/tests/intel_hex.h"

namespace plugintest {

inline std::map<std::string, std::string> MultiImageSet(std::string (*pattern)(std::size_t, unsigned)) {
  return {
      {"ramloader.hex", IntelHex(pattern(2500, 20), 0x800000)},
      {"partition.mbn", pattern(300, 21)},
      {"pbl.mbn", pattern(1500, 22)},
      {"qcsblhd_cfgdata.mbn", pattern(200, 23)},
      {"cfg_data/K9F1G08/qcsblhd_cfgdata.mbn", pattern(120, 24)},
      {"qcsbl.mbn", pattern(5000, 25)},
      {"oemsbl.mbn", pattern(3000, 26)},
      {"oemsblhd.mbn", pattern(40, 27)},
      {"amss.mbn", pattern(9000, 28)},
      {"amsshd.mbn", pattern(40, 29)},
      {"apps.mbn", pattern(4096, 30)},
      {"appshd.mbn", pattern(40, 31)},
      {"appsboot.mbn", pattern(2500, 32)},
      {"appsboothd.mbn", pattern(40, 33)},
  };
}

}  // namespace plugintest
