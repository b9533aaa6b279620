// demofolder DIR: readies the program folder DIR for a first look at Parvo
// with the simulated phone: a sample application image and a RAM loader of
// our own, and the sample image at the top of the Single-Download page's
// application history. Images already there stay.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/common/registryvalues.h"
#include "platform/registry.h"

namespace {

// Bytes of a recognisable pattern.
bool WritePattern(const std::filesystem::path& file, std::size_t size, unsigned seed) {
  if (std::filesystem::exists(file)) return true;
  std::ofstream out(file, std::ios::binary);
  for (std::size_t i = 0; i < size && out; ++i) out.put(static_cast<char>((i * 7 + seed * 13 + (i >> 8)) & 0xFF));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demofolder DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::filesystem::path app = dir / "App" / "sample.bin";
  std::error_code ec;
  std::filesystem::create_directories(dir / "App", ec);
  std::filesystem::create_directories(dir / "Ram", ec);
  if (!WritePattern(app, 40000, 3) || !WritePattern(dir / "Ram" / "sample_UART.bin", 4097, 1)) {
    std::fprintf(stderr, "demofolder: cannot write the sample images in %s\n", argv[1]);
    return 1;
  }
  const std::string store = (dir / "registry.ini").string();
  MakePageKeys(store);
  plat::RegistryStore(store).WriteValue(std::string(kRegDownloadPage) + "\\AppFileList", "FILE00", app.string());
  return 0;
}
