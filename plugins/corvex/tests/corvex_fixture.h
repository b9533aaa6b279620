// Runs of the built saved-image plug-in through the host's own command
// object, attached to the port of the simulated phone.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "plugins/common/download_events.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/common/tests/intel_hex.h"
#include "plugins/common/tests/plugin_fixture.h"
#include "plugins/corvex/tests/container_builder.h"
#include "protocol/dlcmd.h"

namespace corvextest {

using plugintest::Event;

constexpr DWORD kSaveImage = 153;

class CorvexTest : public plugintest::PluginPhoneTest {
 protected:
  void SetUp() override {
    plugintest::PluginPhoneTest::SetUp();
    cmd = std::make_unique<CDLCmd>(stop);
    cmd->Attach(port);
  }
  void TearDown() override {
    cmd.reset();
    plugintest::PluginPhoneTest::TearDown();
  }

  // A folder of the test, emptied first.
  std::string Folder(const std::string& name) {
    std::filesystem::remove_all(files / name);
    return files.MakeDir(name);
  }

  BYTE Nand(const std::string& folder, const std::string& loaderPath, const char* msmType = "MSM7625",
            BYTE trusted = 0) {
    plugintest::PluginExport<CorvexNandDownloadFn> download(plugins::kCorvexDll, plugins::kNandDownloadExport);
    EXPECT_TRUE(download);
    if (!download) return 0xFF;
    return (*download)(cmd.get(), trusted, msmType, folder.c_str(), loaderPath.c_str(), recorder.callback(),
                       recorder.context());
  }
  BYTE Nor(const std::string& imagePath, const std::string& loaderPath) {
    plugintest::PluginExport<CorvexNorDownloadFn> download(plugins::kCorvexDll, plugins::kNorDownloadExport);
    EXPECT_TRUE(download);
    if (!download) return 0xFF;
    return (*download)(cmd.get(), "MSM6500", imagePath.c_str(), loaderPath.c_str(), recorder.callback(),
                       recorder.context());
  }

  std::unique_ptr<CDLCmd> cmd;
};

// The streaming loader's partition information: the entry count at byte 12,
// 28-byte entries from byte 32 starting with (first block, block count).
inline phonesim::Bytes PartitionInfo(std::uint32_t count,
                                     const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) {
  std::string out(464, '\0');
  std::string word;
  PutLe32(word, count);
  out.replace(12, 4, word);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string entry;
    PutLe32(entry, entries[i].first);
    PutLe32(entry, entries[i].second);
    out.replace(32 + 28 * i, 8, entry);
  }
  return phonesim::Bytes(out.begin(), out.end());
}

// Progress of an erase in chunks of 16 blocks: (done, total, chunk) after
// each chunk.
inline std::vector<Event> BlockErase(DWORD blocks) {
  std::vector<Event> out;
  for (DWORD done = 0; done < blocks; done += 16) out.emplace_back(EV_EFS_ERASE, done, blocks, std::min<DWORD>(16, blocks - done));
  return out;
}

// The erases the streaming loader received: (first block, count).
inline plugintest::Ranges StreamErases(const phonesim::DownloadState& s) {
  plugintest::Ranges out;
  for (const auto& e : s.streamErases) out.emplace_back(e.address, e.length);
  return out;
}

}  // namespace corvextest
