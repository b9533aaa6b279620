// The setting of a download benchmark at a line rate: its options (image
// size, line rate, the scales of the host's pauses and I/O time-outs, and a
// program's own), the bench folder with the main image, and the clock that
// adds up the host's pauses, in force while the setting lives.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "bench/support/benchfolder.h"
#include "bench/support/options.h"
#include "bench/support/pausetally.h"

namespace bench {

// The options every download benchmark knows, with a program's own added.
std::map<std::string, std::string> DownloadOptions(const std::string& size,
                                                   std::map<std::string, std::string> own = {});

class DownloadSetting {
 public:
  explicit DownloadSetting(const Options& options);

  const int baud;
  const std::size_t size;
  const BenchFolder folder;
  const std::string image;
  PauseTally clock;

 private:
  plat::ScopedTiming timing_{clock};
};

}  // namespace bench
