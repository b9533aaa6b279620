#include "bench/support/benchfolder.h"

#include <unistd.h>

#include <cstdlib>

namespace bench {

BenchFolder::BenchFolder() {
  // The simulated phone reports chip 47 in boot ROM: a NOR phone, Lathen.
  appDir_.Write("config.ini", "[MSMTYPE]\n47=MSM6800\n");
  appDir_.MakeDir("Backup");
  loaderPath_ = appDir_.Write("Ram/MSM6800_UART.bin", Pattern(4097, 1));
  for (const char* plugin : {"libLathen.so", "libPellik.so"}) {
    ::symlink((std::string(PARVO_BUILD_BIN) + plugin).c_str(), (appDir_ / plugin).c_str());
  }
  ::setenv("PARVO_APP_DIR", appDir_.Path().c_str(), 1);
  ::setenv("PARVO_PORT_DIR", ports_.Path().c_str(), 1);
}

}  // namespace bench
