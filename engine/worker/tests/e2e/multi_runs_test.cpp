// A whole multi-image run: the worker picks the loader of the set's folder
// and hands the set to Mirrow, which streams it to the phone's streaming
// loader.
#include <gtest/gtest.h>

#include <map>

#include "plugins/common/tests/multi_set.h"
#include "run_fixture.h"

namespace workertest {
namespace {

using phonesim::Mode;

// The texts of one streamed image: its open, then one per chunk with the
// bytes counted so far.
Lines ImageSteps(const char* image, unsigned size, unsigned chunk) {
  char format[96];
  // The image name is baked into the format, and each %%x there becomes %x, so the later calls
  // fill in only the two counts.
  std::snprintf(format, sizeof format, "STATUS:Downloading %s file(0x%%x/0x%%x)...", image);
  char text[128];
  // The first line is the image's open and shows 0/0, before any chunk is sent.
  std::snprintf(text, sizeof text, format, 0u, 0u);
  Lines lines{text};
  // Unlike Steps, which prints the count before each chunk, this prints the count after each
  // chunk, so the last line is always size/size.
  for (unsigned done = 0; done < size;) {
    // Adds a whole chunk or only the rest. For size 5000 and chunk 4096 it prints 0x1000/0x1388
    // and then 0x1388/0x1388. Size 120 prints a single 0x78/0x78.
    done += std::min(chunk, size - done);
    std::snprintf(text, sizeof text, format, done, size);
    lines.push_back(text);
  }
  return lines;
}

class MultiRuns : public RunFixture {};

TEST_F(MultiRuns, AMultiImageRunStreamsTheFoldersImagesThroughMirrow) {
  LinkPlugins({"Mirrow"});
  const std::map<std::string, std::string> set = plugintest::MultiImageSet(Pattern);
  for (const auto& [name, bytes] : set) files.Write("set/" + name, bytes);
  Bench& b = AddPhone(7, Mode::Diag, [](phonesim::PhoneModel& m) {
    m.diag.chipCode = 154;  // MSM6085: layout MultiImg10_2
    m.diag.buildText = "M6085 V2";
    m.download.hello.flashName = "K9F1G08";
    m.download.hello.blockSize = 4096;
    // The phone's loader answers in the streaming protocol, which the streamed images below rely
    // on.
    m.download.loaderMode = Mode::Streaming;
  });
  // With no app or boot file, the images of a MULTI run come only from the folder in mulPath.
  DownloadParam p = Params("", "");
  p.dlType = "MULTI";
  p.mulPath = files / "set/";
  p.ramPath = "page.hex";
  MakeWorker(b, "COM7", p, NvParam{});
  ASSERT_NO_FATAL_FAILURE(RunToEnd(b));

  // The identity is read twice: once on detection and once after the phone restarts.
  const Lines identity = {"GETESNMEID:a1000012345678", "GETVERSION:VX100A07", "GETTYPE:M6085"};
  // Steps(2500, 1017) gives three ram lines, at 0, 0x3f9 and 0x7f2 of 0x9c4.
  EXPECT_EQ(b.log->Lines(),
            Cat({{"START", "STATUS:Detecting phone...", "FOUNDPHONE"}, identity,
                 {"STATUS:Change to offline mode...", "STATUS:Switch to download..."},
                 Steps("Downloading ram(0x%x/0x%x)...", 2500, 1017),
                 {"STATUS:Running ram...", "GETFLASHTYPE:K9F1G08",
                  "STATUS:Downloading Partition Table file(0x1/0x1)..."},
                 ImageSteps("PblImg", 1500, 4096), ImageSteps("QcsblCfgDataImg", 120, 4096),
                 ImageSteps("QcsblImg", 5000, 4096), ImageSteps("OemsblImg", 3000, 4096),
                 ImageSteps("AmssImg", 9000, 4096), ImageSteps("AppsImg", 4096, 4096),
                 ImageSteps("AppsBootImg", 2500, 4096), {"STATUS:Wait the phone to restart..."}, identity,
                 {"SUCCESS:VX100A07", "END"}}));
  EXPECT_EQ(b.worker->GetFlashType(), "K9F1G08");

  // The simulator's lock is held while its model is read.
  auto lock = b.sim->Lock();
  const auto& d = b.sim->Model().download;
  EXPECT_EQ(d.partitionTable, Bytes(set.at("partition.mbn")));
  EXPECT_EQ(d.securityMode, 0);
  // The config-data image expected is the one under the folder named after the flash that the
  // hello reports, K9F1G08.
  for (auto [type, file] : {std::pair<int, const char*>{1, "pbl.mbn"}, {2, "cfg_data/K9F1G08/qcsblhd_cfgdata.mbn"},
                            {3, "qcsbl.mbn"}, {4, "oemsbl.mbn"}, {5, "amss.mbn"}, {6, "apps.mbn"},
                            {10, "appsboot.mbn"}}) {
    const phonesim::StreamedImage* image = d.ImageOfType(type);
    // A missing image of a type ends this test, since its bytes cannot be compared.
    ASSERT_NE(image, nullptr) << type;
    EXPECT_EQ(image->Assembled(), Bytes(set.at(file))) << type;
  }
  // The AMSS image's header is checked apart from its body, against amsshd.mbn.
  EXPECT_EQ(d.ImageOfType(5)->header, Bytes(set.at("amsshd.mbn")));
  EXPECT_EQ(d.streamResets, 1);
}

}  // namespace
}  // namespace workertest
