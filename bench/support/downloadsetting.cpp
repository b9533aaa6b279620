/*
 * Fills in the download options' defaults and builds a setting from the parsed options.
 */
#include "bench/support/downloadsetting.h"

namespace bench {

std::map<std::string, std::string> DownloadOptions(const std::string& size, std::map<std::string, std::string> own) {
  // insert keeps a key the program already gave, so the program's own value wins over the default.
  own.insert({{"size", size}, {"baud", "460800"}, {"pause-scale", "1"}, {"io-scale", "1"}});
  return own;
}

DownloadSetting::DownloadSetting(const Options& options)
    : baud(static_cast<int>(options.Integer("baud"))),
      size(static_cast<std::size_t>(options.Integer("size"))),
      image(folder.File("main.bin", Pattern(size, 4))),
      clock(options.Number("pause-scale"), options.Number("io-scale")) {}

}  // namespace bench
