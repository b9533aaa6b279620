// Runs of the built multi-image plug-in from a program folder of the test:
// libMirrow.so linked into it beside a config.ini with its integrity line,
// an image set generated in a folder of the test, and the simulated phone's
// streaming loader started by the boot ROM.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/common/configcode.h"
#include "platform/appdir.h"
#include "plugins/common/download_events.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/common/tests/intel_hex.h"
#include "plugins/common/tests/plugin_fixture.h"
#include "testing/support/scoped_env.h"

namespace mirrowtest {

using plugintest::Event;

// The release's layouts and a per-flash header folder; the AMSS image has a
// name of its own.
inline constexpr char kConfig[] =
    "[MULTYPE]\r\n"
    "MSM6085=MultiImg10_2\r\n"
    "MSM6055=multiimg10_1\r\n"
    "QSD8650=MultiImg10_3\r\n"
    "MSM7625=SecBoot20_1\r\n"
    "MSM7627=SecBoot20_2\r\n"
    "\r\n"
    "[Kestrin]\r\n"
    "AMSS=modem.mbn\r\n"
    "\r\n"
    "[QCSBLH_PATH]\r\n"
    "path=cfg_data\r\n"
    "K9F1G08=k9_headers\r\n";

inline constexpr char kLoaderName[] = "ramloader.hex";

// The files of a full set, by name, with sizes that leave a short last chunk.
inline const std::map<std::string, std::size_t> kSetSizes = {
    {"partition.mbn", 300},   {"pbl.mbn", 1500},        {"qcsblhd_cfgdata.mbn", 200}, {"qcsbl.mbn", 5000},
    {"oemsbl.mbn", 3000},     {"oemsblhd.mbn", 40},     {"amsshd.mbn", 40},           {"modem.mbn", 40000},
    {"appsboot.mbn", 2500},   {"apps.mbn", 9000},       {"appsboothd.mbn", 40},       {"appshd.mbn", 40},
    {"dbl.mbn", 2100},        {"fsbl.mbn", 1100},       {"osbl.mbn", 4100},           {"dsp1.mbn", 7000},
    {"cfg_data/k9_headers/qcsblhd_cfgdata.mbn", 120},
};

class MirrowTest : public plugintest::PluginPhoneTest {
 protected:
  void SetUp() override {
    plugintest::PluginPhoneTest::SetUp();
    // The plug-in reads config.ini in the folder of the program that loaded
    // it: here the test's own program folder.
    const std::string link = program / "libMirrow.so";
    if (::access(link.c_str(), F_OK) != 0) {
      ASSERT_EQ(::symlink(built_.c_str(), link.c_str()), 0);
    }
    WriteConfig(kConfig);

    loader = Pattern(2500, 99);
    set[kLoaderName] = plugintest::IntelHex(loader, 0x0080FC00);  // crosses a 64 KiB segment
    unsigned seed = 1;
    for (const auto& [name, size] : kSetSizes) set[name] = Pattern(size, seed++);
    WithPhone([](phonesim::DownloadState& s) {
      s.hello.flashName = "K9F1G08";
      s.hello.blockSize = 4096;
      s.loaderMode = phonesim::Mode::Streaming;
    });
  }
  void WriteConfig(const std::string& text) { program.Write("config.ini", StampConfigFileCode(text)); }


  // Writes the set (without the files named in leave) into the image folder.
  std::string WriteSet(const std::vector<std::string>& leave = {}) {
    std::filesystem::remove_all(files / "set");
    const std::string folder = files.MakeDir("set") + "/";
    for (const auto& [name, bytes] : set) {
      bool left = false;
      for (const auto& l : leave) left = left || l == name;
      if (!left) files.Write("set/" + name, bytes);
    }
    return folder;
  }

  int Run(const char* msmType, BOOL trusted = FALSE, BOOL eraseAll = FALSE, BOOL format = FALSE,
          const std::vector<std::string>& leave = {}) {
    const std::string folder = WriteSet(leave);
    plugintest::PluginExport<MirrowDownloadFn> download(plugins::kMirrowDll, plugins::kDownloadExport);
    EXPECT_TRUE(download);
    if (!download) return -1;
    return (*download)(port, &stop, trusted, eraseAll, format, folder.c_str(), msmType, kLoaderName,
                       recorder.callback(), recorder.context());
  }

  phonesim::Bytes FileBytes(const std::string& name) { return Bytes(set.at(name)); }

  std::vector<Event> LoaderEvents() const { return plugintest::HexLoaderEvents(static_cast<DWORD>(loader.size())); }
  // An image's events: the open, then one per chunk.
  std::vector<Event> ImageEvents(BYTE type, const std::string& name, DWORD chunk) const {
    std::vector<Event> out = {Event(EV_IMAGE_WRITE, type)};
    const auto total = static_cast<DWORD>(set.at(name).size());
    for (DWORD done = 0; done < total; done += chunk) out.emplace_back(EV_IMAGE_WRITE, type, std::min(chunk, total - done), total);
    return out;
  }

  testsupport::TempDir program;
  std::string loader;                      // the loader's bytes
  std::map<std::string, std::string> set;  // file name in the set -> bytes

 private:
  const std::string built_ = plat::GetProgramDir() + "libMirrow.so";  // before the folder is the test's
  testsupport::ScopedEnv appDir_{"PARVO_APP_DIR", program.Path()};
};

// The types of the images the phone opened, in order.
inline std::vector<int> OpenedTypes(const phonesim::DownloadState& s) {
  std::vector<int> types;
  for (const auto& image : s.images) types.push_back(image.byPartition ? -1 : image.type);
  return types;
}

// The (offset, size) of each chunk of an image.
inline std::vector<std::pair<std::uint32_t, std::size_t>> Chunks(const phonesim::StreamedImage& image) {
  std::vector<std::pair<std::uint32_t, std::size_t>> out;
  for (const auto& [offset, bytes] : image.chunks) out.emplace_back(offset, bytes.size());
  return out;
}

// Chunks of at most chunk bytes over size bytes.
inline std::vector<std::pair<std::uint32_t, std::size_t>> ExpectedChunks(std::size_t size, std::size_t chunk) {
  std::vector<std::pair<std::uint32_t, std::size_t>> out;
  for (std::size_t at = 0; at < size; at += chunk) out.emplace_back(static_cast<std::uint32_t>(at), std::min(chunk, size - at));
  return out;
}

}  // namespace mirrowtest
