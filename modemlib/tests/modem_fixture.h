// Whole operations of the modem-side library: the engine's run fixture (a
// program folder of the test's own with the real plug-ins linked in, the
// simulated phones on pseudo-terminals, pauses scaled to a hundredth) with
// the program folder's language file, both NV item lists, a multi-image set,
// and one CArm9Download whose messages are recorded.
#pragma once

#include <map>
#include <string>

#include "engine/common/langtable.h"
#include "engine/worker/tests/e2e/run_fixture.h"
#include "modemlib/basilk.h"
#include "modemlib/tests/modem_log.h"
#include "plugins/common/tests/intel_hex.h"
#include "testing/support/pty.h"

namespace modemtest {

using workertest::Bench;
using workertest::Lines;
using workertest::Pattern;

inline const char* kOrvoList = "ORVO_PRODUCT_FLAG,20050,READWRITE,<flag>BYTE,\r\n";

// A phone with chip code 154 (MSM6085, layout MultiImg10_2), its MEID, three
// RF items and one maker's item, and a streaming loader on flash K9F1G08.
inline void MultiPhone(phonesim::PhoneModel& m) {
  workertest::Phone(154, 0xA1000012345678, 0x1100, "M6085")(m);
  m.diag.nv[20050] = workertest::Cell(0x5A);
  m.download.hello.flashName = "K9F1G08";
  m.download.hello.blockSize = 4096;
  m.download.loaderMode = phonesim::Mode::Streaming;
  m.download.params[4] = 154;  // the boot ROM's chip code
}

// The files of a multi-image set and the image type each is streamed as
// (0 for the parts that are not streamed as images of their own).
struct SetFile {
  const char* name;
  std::size_t size;
  int type;
};
inline const SetFile kSetFiles[] = {
    {"partition.mbn", 300, 0},  {"pbl.mbn", 1500, 1},   {"qcsblhd_cfgdata.mbn", 200, 0},
    {"cfg_data/K9F1G08/qcsblhd_cfgdata.mbn", 120, 2},   {"qcsbl.mbn", 5000, 3},
    {"oemsbl.mbn", 3000, 4},    {"oemsblhd.mbn", 40, 0}, {"amss.mbn", 9000, 5},
    {"amsshd.mbn", 40, 0},      {"apps.mbn", 4096, 6},   {"appshd.mbn", 40, 0},
    {"appsboot.mbn", 2500, 10}, {"appsboothd.mbn", 40, 0},
};

class ModemRuns : public workertest::RunFixture {
 public:
  ModemRuns() {
    appDir.Write("Lumora NV File.ovd", kOrvoList);
    std::string language;
    testsupport::ReadFile(buildBin + "resource/resource.txt", language);
    appDir.Write("resource/resource.txt", language);
    DestroyLangTable();
    log.Watch(&dl);
  }
  ~ModemRuns() override { dl.Stop(); }

  // Writes the set into the test's files; its folder, with a separator at
  // the end.
  std::string WriteSet() {
    files.Write("set/ramloader.hex", plugintest::IntelHex(Pattern(2500, 20), 0x800000));
    unsigned seed = 21;
    for (const SetFile& f : kSetFiles) set[f.name] = files.Write(std::string("set/") + f.name, Pattern(f.size, seed++));
    return files / "set/";
  }

  // What Vantorel hands over for a modem download of the set on COM7.
  DownloadParamArm9 Record(const std::string& folder) {
    DownloadParamArm9 p;
    p.portName = "COM7";
    p.dlType = "MULTI";
    p.mulPath = folder;
    return p;
  }

  // "STATUS:" texts of one streamed image: its open, then one per chunk.
  static Lines ImageSteps(const char* image, unsigned size, unsigned chunk = 4096) {
    std::string format = std::string("STATUS:Downloading ") + image + " file(0x%x/0x%x)...";
    Lines lines;
    char text[128];
    for (unsigned done = 0;; done += std::min(chunk, size - done)) {
      std::snprintf(text, sizeof text, format.c_str(), done, done == 0 ? 0u : size);
      lines.push_back(text);
      if (done == size) break;
    }
    return lines;
  }

  std::map<std::string, std::string> set;  // name -> path of the written file
  ModemLog log;
  CArm9Download dl{log.Mailbox()};
};

}  // namespace modemtest
