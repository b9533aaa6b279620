// A stand-in for the CD-ROM switch service: every call of its switch
// function adds one line to the file named by TESSAN_PROBE_FILE.
#include <cstdio>
#include <cstdlib>

extern "C" void ChangeCDROM2Port() {
  const char* path = std::getenv("TESSAN_PROBE_FILE");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fputs("switch\n", f);
    std::fclose(f);
  }
}
