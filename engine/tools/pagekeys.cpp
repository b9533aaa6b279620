// pagekeys FILE: creates the pages' registry keys in the registry store FILE
// (installation and the build's program folder). Values already there stay.
#include <cstdio>

#include "engine/common/registryvalues.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pagekeys FILE\n");
    return 2;
  }
  if (!MakePageKeys(argv[1])) {
    std::fprintf(stderr, "pagekeys: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
