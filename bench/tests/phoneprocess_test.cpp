// The simulated phone process of the download benchmarks: a download counts
// only when the phone's flash, which it leaves in a file, holds the image.
#include "bench/support/phoneprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "bench/support/downloadsetting.h"
#include "bench/support/workerruns.h"
#include "testing/support/scoped_env.h"

namespace {

// A phone's download counts only when its flash holds the very bytes of the
// image it is compared with.
struct FlashCase {
  const char* name;
  bool download;     // the normal worker downloads the setting's image first
  int changedByte;   // the byte that differs in the image compared; -1: none
  bool counts;
};

void PrintTo(const FlashCase& c, std::ostream* os) { *os << c.name; }

std::string Found(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class PhoneFlashTest : public ::testing::TestWithParam<FlashCase> {
 protected:
  // The bench folder puts its program folder and port table in force through
  // the environment; the test's own values come back when it ends.
  testsupport::ScopedEnv appDir_{"PARVO_APP_DIR", Found("PARVO_APP_DIR")};
  testsupport::ScopedEnv portDir_{"PARVO_PORT_DIR", Found("PARVO_PORT_DIR")};
  // A small image, the host's pauses and time-outs shortened as in the
  // benchmarks' smoke runs.
  bench::DownloadSetting setting_{
      bench::Options(bench::DownloadOptions("20000", {{"pause-scale", "0.01"}, {"io-scale", "0.1"}}))};
};

TEST_P(PhoneFlashTest, CountsTheDownloadOnlyWithTheImageInItsFlash) {
  const FlashCase& c = GetParam();
  bench::PhoneProcess phone(setting_.folder.PortDir(), "COM1", setting_.baud);
  ASSERT_TRUE(phone.Serving());
  if (c.download) {
    ASSERT_TRUE(bench::WorkerRuns(1, setting_.baud, setting_.image).Run());
  }
  std::string compared;
  ASSERT_TRUE(testsupport::ReadFile(setting_.image, compared));
  if (c.changedByte >= 0) compared[static_cast<std::size_t>(c.changedByte)] ^= 0x01;
  bench::WireBytes wire;
  EXPECT_EQ(phone.Finish(setting_.folder.File("compared.bin", compared), wire), c.counts);
}

INSTANTIATE_TEST_SUITE_P(Flash, PhoneFlashTest,
                         ::testing::Values(FlashCase{"the image it took", true, -1, true},
                                           FlashCase{"the image with its last byte changed", true, 19999, false},
                                           FlashCase{"a phone that took nothing", false, -1, false}));

}  // namespace
