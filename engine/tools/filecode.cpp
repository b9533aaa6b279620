// filecode IN [OUT]: writes IN with a correct FILECODE: line as its last line
// (any code line in IN is dropped) to OUT, or back to IN. For release makers
// and the build, which makes the program folder's config.ini with it.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/common/configcode.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: filecode IN [OUT]\n");
    return 2;
  }
  std::string in = argv[1];
  std::string out = argc == 3 ? argv[2] : in;
  std::string text;
  if (!plat::ReadWholeFile(in, text)) {
    std::fprintf(stderr, "filecode: cannot read %s\n", in.c_str());
    return 1;
  }
  std::string stamped = StampConfigFileCode(text);
  std::string tmp = out + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(stamped.data(), static_cast<std::streamsize>(stamped.size()));
    if (!f.flush()) {
      std::fprintf(stderr, "filecode: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0 || !CheckConfigFileCode(out)) {
    std::fprintf(stderr, "filecode: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
