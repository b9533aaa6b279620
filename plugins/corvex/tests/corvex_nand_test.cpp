// The saved-image plug-in's NAND download end to end: the container found
// in either form, the checks against the phone, the erase extent, one
// stream per partition with the unused blocks skipped, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "plugins/corvex/tests/corvex_fixture.h"

namespace {

using corvextest::BlockErase;
using corvextest::CorvexTest;
using corvextest::kSaveImage;
using corvextest::Partition;
using corvextest::StreamErases;
using plugintest::Cat;
using plugintest::Event;

constexpr DWORD kBlock = 0x4200;  // 512-byte pages
constexpr DWORD kLoaderSize = 3000;

class CorvexNandTest : public CorvexTest {
 protected:
  void SetUp() override {
    CorvexTest::SetUp();
    loader = Pattern(kLoaderSize, 5);
    loaderPath = File("nand.hex", plugintest::IntelHex(loader, 0x01C00000));
    data = Pattern(10 * kBlock, 7);
    WithPhone([](phonesim::DownloadState& s) {
      s.loaderMode = phonesim::Mode::Streaming;
      s.hello.flashName = "K9F1G08";
      s.partitionInfo = corvextest::PartitionInfo(3, {{0, 0x100}, {0x100, 0x100}, {0x200, 0x40}});
    });
  }

  // A container of the test's partitions and data as one file.
  std::string Single(const std::string& header, const std::vector<Partition>& table, const std::string& bytes) {
    return corvextest::SingleFile(header, corvextest::TableBytes(table), bytes);
  }

  static std::vector<Event> LoaderEvents() { return plugintest::HexLoaderEvents(kLoaderSize); }
  // One partition's events: the open, then one per chunk of its data.
  static std::vector<Event> PartitionEvents(DWORD bytes, DWORD total) {
    std::vector<Event> out = {Event(EV_IMAGE_WRITE, kSaveImage)};
    for (DWORD done = 0; done < bytes; done += 1024) out.emplace_back(EV_IMAGE_WRITE, kSaveImage, std::min<DWORD>(1024, bytes - done), total);
    return out;
  }

  // Two partitions: blocks 0-3 with 2 of data, blocks 4-9 with 3.
  const std::vector<Partition> table = {{0, 3, 2, "SBL1"}, {4, 9, 3, "AMSS"}};
  const std::string header = corvextest::HeaderText("msm7625_ab", "K9F1G08", "512");
  std::string loader;
  std::string loaderPath;
  std::string data;  // 10 blocks: what the image holds for the two partitions
};

// The container in the chosen folder as one file, or in the flash's
// sub-folder (named in another case) and its "DataIO" folder as three files,
// past a container of the chosen folder that is not the phone's; a partition
// whose every block holds data is streamed whole.
TEST_F(CorvexNandTest, StreamsEachPartitionsDataAndSkipsItsUnusedBlocks) {
  struct Case {
    const char* name;
    bool split;
    std::vector<Partition> table;
  } cases[] = {
      {"single", false, table},
      {"split", true, table},
      {"full", false, {{0, 3, 4, "SBL1"}, {4, 9, 3, "AMSS"}}},
  };
  for (const auto& c : cases) {
    NewPhone();
    const std::string folder = Folder(c.name);
    if (c.split) {
      File(std::string(c.name) + "/FactoryImage2.mbn", Single(header, c.table, Pattern(10 * kBlock, 8)));
      const std::string inner = std::string(c.name) + "/k9f1g08/DataIO/";
      File(inner + "factoryImage.mbn", data);
      File(inner + "partitionTable.mbn", corvextest::TableBytes(c.table));
      File(inner + "head.mbn", corvextest::HeadFile(header));
    } else {
      File(std::string(c.name) + "/FactoryImage2_v1.mbn", Single(header, c.table, data));
    }

    ASSERT_EQ(Nand(folder, loaderPath), 1) << c.name;

    const phonesim::DownloadState s = Phone();
    EXPECT_EQ(LoaderReceived(0x1C00000, loader.size()), Bytes(loader)) << c.name;
    EXPECT_EQ(StreamErases(s), plugintest::Blocks(0, 0x240, 16)) << c.name;
    EXPECT_EQ(s.securityMode, 0) << c.name;
    ASSERT_EQ(s.images.size(), c.table.size()) << c.name;
    DWORD total = 0;
    for (const Partition& p : c.table) total += p.dataBlocks * kBlock;
    std::vector<Event> events = Cat<Event>({LoaderEvents(), BlockErase(0x240)});
    std::size_t chunks = 0;
    DWORD at = 0;  // where the partition's blocks begin in the image
    for (const Partition& p : c.table) {
      const phonesim::StreamedImage* image = s.ImageOfPartition(p.first, p.last);
      ASSERT_TRUE(image) << c.name;
      EXPECT_EQ(image->Assembled(), Bytes(data.substr(at, p.dataBlocks * kBlock))) << c.name;
      EXPECT_TRUE(image->closed);
      EXPECT_EQ(image->overlaps + image->repeats, 0);
      for (const auto& [offset, bytes] : image->chunks) EXPECT_EQ(bytes.size(), offset + 1024 <= image->Size() ? 1024u : image->Size() - offset);
      events = Cat<Event>({events, PartitionEvents(p.dataBlocks * kBlock, total)});
      chunks += (p.dataBlocks * kBlock + 1023) / 1024;
      at += (p.last - p.first + 1) * kBlock;
    }
    EXPECT_EQ(s.streamResets, 1) << c.name;

    events.emplace_back(EV_RESTART, 0);
    EXPECT_EQ(recorder.events, events) << c.name;
    // After the parameter probe, after the loader's start, before its hello,
    // after every chunk.
    EXPECT_EQ(clock.Pauses(), Cat<DWORD>({{200, 2000, 50}, std::vector<DWORD>(chunks, 5)})) << c.name;
  }
}

// Blocks to erase: the end of the last partition the loader reports, in
// chunks of 16 blocks; without a usable report, up to the container's last
// block.
TEST_F(CorvexNandTest, ErasesUpToTheEndOfThePhonesOrTheContainersLastPartition) {
  const std::string folder = Folder("set");
  File("set/FactoryImage2.mbn", Single(header, table, data));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sixteen(15);  // the last entry ends at block 0x42
  sixteen.emplace_back(0x30, 0x12);
  struct Case {
    const char* name;
    phonesim::Bytes info;
    bool refused;
    DWORD blocks;
  } cases[] = {
      {"reported", corvextest::PartitionInfo(2, {{0, 0x20}, {0x20, 0x12}}), false, 0x32},
      {"no entries", corvextest::PartitionInfo(0, {}), false, 10},
      {"16 entries, as many as the reply holds", corvextest::PartitionInfo(16, sixteen), false, 0x42},
      {"too many entries", corvextest::PartitionInfo(17, {{0, 0x20}}), false, 10},
      {"refused", {}, true, 10},
  };
  for (const auto& c : cases) {
    NewPhone();
    WithPhone([&](phonesim::DownloadState& s) { s.partitionInfo = c.info; });
    if (c.refused) sim->AddFault(plugintest::Refuse(phonesim::Mode::Streaming, 0x81, 1, 0));
    // The run ends at the security mode, after the erase.
    phonesim::Fault f = plugintest::Refuse(phonesim::Mode::Streaming, 0x17, 1, 0);
    f.reply = {0x0D, 0x01, 0x00, 0x00, 0x00};
    sim->AddFault(f);
    EXPECT_EQ(Nand(folder, loaderPath), 0) << c.name;
    EXPECT_EQ(StreamErases(Phone()), plugintest::Blocks(0, c.blocks, 16)) << c.name;
    EXPECT_EQ(recorder.events, Cat<Event>({LoaderEvents(), BlockErase(c.blocks), {Event(EV_SECURITY_MODE_FAIL)}}))
        << c.name;
  }
}

// Before anything is erased the container must be whole: its data offset
// within the data file, every partition's data where the table puts it
// (after the blocks of the partitions before it), and data in at least one
// partition. Otherwise the run ends with code 37 and no erase reaches the
// phone. A container that ends with its last partition's data is whole.
TEST_F(CorvexNandTest, AContainerThatIsNotWholeFailsBeforeAnythingIsErased) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  const std::string tableBytes = corvextest::TableBytes(table);
  const auto h = static_cast<std::uint32_t>(80 + header.size());
  const auto d = static_cast<std::uint32_t>(h + tableBytes.size());
  const auto fileEnd = static_cast<std::uint32_t>(d + data.size());
  const std::string toLastData = data.substr(0, 7 * kBlock);  // blocks 0-3, then the 3 of data of 4-9
  const std::vector<Partition> noData = {{0, 3, 0, "SBL1"}, {4, 9, 0, "AMSS"}};
  // The first partition carries none: its 4 blocks still come before the
  // second's data, so 3 blocks of data in 6 do not reach it.
  const std::vector<Partition> dataBehindUnused = {{0, 3, 0, "SBL1"}, {4, 9, 3, "AMSS"}};
  auto single = [](const std::string& bytes) { return Files{{"FactoryImage2.mbn", bytes}}; };
  auto split = [&](const std::string& image, const std::string& tableFile) {
    return Files{{"factoryImage.mbn", image},
                 {"partitionTable.mbn", tableFile},
                 {"head.mbn", corvextest::HeadFile(header)}};
  };
  struct Case {
    const char* name;
    Files files;
    bool whole;
  } cases[] = {
      {"single, ends with the last data", single(Single(header, table, toLastData)), true},
      {"single, one byte short", single(Single(header, table, toLastData.substr(0, 7 * kBlock - 1))), false},
      {"single, data offset at the end",
       single(corvextest::Head(header, h, fileEnd) + tableBytes + data), false},
      // The table is read past the end as 63 records of zeros.
      {"single, header size past the end",
       single(corvextest::Head(header, fileEnd + 16, fileEnd + 16 + 1024) + tableBytes + data), false},
      {"single, no partition carries data", single(Single(header, noData, data)), false},
      {"single, data behind unused blocks cut off",
       single(Single(header, dataBehindUnused, data.substr(0, 6 * kBlock))), false},
      {"split, ends with the last data", split(toLastData, tableBytes), true},
      {"split, one byte short", split(toLastData.substr(0, 7 * kBlock - 1), tableBytes), false},
      {"split, empty data file", split("", tableBytes), false},
      {"split, empty table file", split(data, ""), false},
      {"split, no partition carries data", split(data, corvextest::TableBytes(noData)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewPhone();
    const std::string folder = Folder("set");
    for (const auto& [name, bytes] : c.files) File("set/" + name, bytes);

    EXPECT_EQ(Nand(folder, loaderPath), c.whole ? 1 : 0);
    if (c.whole) continue;
    EXPECT_EQ(recorder.Last(2), (std::vector<Event>{Event(EV_RAM_RUN), Event(EV_SAVED_IMAGE_UNREADABLE)}));
    const std::vector<int> requests = sim->LoggedCodes();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), 0x1D), 0) << "erases reached the phone";
  }
}

// A flash name that is not a plain folder name (a separator, a wildcard, a
// control byte) is not used as a folder: the run goes on with the container
// of the chosen folder, not one the name would reach as a path or a pattern.
TEST_F(CorvexNandTest, AFlashNameThatIsNoPlainFolderNameKeepsTheChosenFolder) {
  const std::string noFlash = "msm = MSM7625 page_bytes_user = 512 ";
  struct Case {
    const char* flash;
    const char* reached;  // the folder the name would reach
  } cases[] = {{"K9*", "K9F1G08"}, {"K9/F1", "K9/F1"}, {"K9\\F1", "K9\\F1"}, {"K9\x01", "K9\x01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flash);
    NewPhone();
    WithPhone([&](phonesim::DownloadState& s) { s.hello.flashName = c.flash; });
    const std::string folder = Folder("set");
    File("set/FactoryImage2.mbn", Single(noFlash, table, data));
    File(std::string("set/") + c.reached + "/FactoryImage2.mbn", Single(noFlash, table, Pattern(10 * kBlock, 9)));

    ASSERT_EQ(Nand(folder, loaderPath), 1);
    const phonesim::DownloadState s = Phone();
    const phonesim::StreamedImage* first = s.ImageOfPartition(0, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Assembled(), Bytes(data.substr(0, 2 * kBlock)));
  }
}

// Each way the image or the phone fails ends the run with its code;
// partitions whose data do not fit their blocks make the image unusable.
TEST_F(CorvexNandTest, EachFailureEndsTheRunWithItsCode) {
  const DWORD total = 5 * kBlock;
  auto refuse = [](int code, int times) {
    phonesim::Fault f = plugintest::Refuse(phonesim::Mode::Streaming, code, 1, times);
    f.reply = {0x0D, 0x01, 0x00, 0x00, 0x00};
    return f;
  };
  const std::string usable = Single(header, table, data);
  struct Case {
    const char* name;
    const char* at;            // where the container goes in the chosen folder; empty: nowhere
    std::string container;
    const char* flash;         // the flash the loader reports
    std::vector<phonesim::Fault> faults;
    BYTE result;
    std::vector<Event> last;   // the run's last events
  } cases[] = {
      {"no container", "", "", "K9F1G08", {}, 0, {Event(EV_RAM_RUN), Event(EV_SAVED_IMAGE_UNREADABLE)}},
      {"other msm", "FactoryImage2.mbn", Single(corvextest::HeaderText("MSM6085", "K9F1G08", "512"), table, data),
       "K9F1G08", {}, 0, {Event(EV_RAM_RUN), Event(EV_MSM_MISMATCH)}},
      {"other flash", "FactoryImage2.mbn", Single(corvextest::HeaderText("MSM7625", "K9K2G08", "512"), table, data),
       "K9F1G08", {}, 0, {Event(EV_RAM_RUN), Event(EV_FLASH_MISMATCH, 0, 0, 0, "K9F1G08")}},
      {"no flash in the container", "FactoryImage2.mbn", Single("msm = MSM7625 page_bytes_user = 512 ", table, data),
       "K9F1G08", {}, 1, {Event(EV_RESTART, 0)}},
      {"data beyond the blocks", "FactoryImage2.mbn", Single(header, {{0, 3, 2, "SBL1"}, {4, 9, 7, "AMSS"}}, data),
       "K9F1G08", {}, 0, {Event(EV_RAM_RUN), Event(EV_SAVED_IMAGE_UNREADABLE)}},
      {"last block below the first", "FactoryImage2.mbn", Single(header, {{9, 4, 0, "SBL1"}}, data), "K9F1G08", {},
       0, {Event(EV_RAM_RUN), Event(EV_SAVED_IMAGE_UNREADABLE)}},
      {"erase", "FactoryImage2.mbn", usable, "K9F1G08", {refuse(0x1D, 0)}, 0,
       {Event(EV_EFS_ERASE_FAIL, 0, 0x240, 0)}},
      {"open", "FactoryImage2.mbn", usable, "K9F1G08", {refuse(0x1B, 5)}, 0,
       {Event(EV_IMAGE_WRITE, kSaveImage), Event(EV_IMAGE_WRITE_FAIL, kSaveImage)}},
      {"write", "FactoryImage2.mbn", usable, "K9F1G08", {refuse(0x07, 0)}, 0,
       {Event(EV_IMAGE_WRITE, kSaveImage), Event(EV_IMAGE_WRITE, kSaveImage, 1024, total),
        Event(EV_IMAGE_WRITE_FAIL, kSaveImage, 1024, total)}},
      {"restart", "FactoryImage2.mbn", usable, "K9F1G08", {refuse(0x0B, 0)}, 0,
       {Event(EV_RESTART, 0), Event(EV_RESTART_FAIL)}},
  };
  for (const auto& c : cases) {
    NewPhone();
    WithPhone([&](phonesim::DownloadState& s) { s.hello.flashName = c.flash; });
    for (const auto& f : c.faults) sim->AddFault(f);
    const std::string folder = Folder("set");
    if (*c.at) File(std::string("set/") + c.at, c.container);

    EXPECT_EQ(Nand(folder, loaderPath), c.result) << c.name;
    EXPECT_EQ(recorder.Last(c.last.size()), c.last) << c.name;
  }
}

// Every pause of the plug-in watches the stop event the host gave its
// command object; a stop during the erase ends the run with the erase's code.
TEST_F(CorvexNandTest, PausesWakeWhenTheHostStops) {
  class StopClock : public plat::TimingService {
   public:
    bool Pause(DWORD ms, HANDLE stopEvent) override {
      stops.push_back(stopEvent);
      return real.Pause(ms, stopEvent);
    }
    std::uint64_t NowMs() override { return real.NowMs(); }
    DWORD IoTimeout(DWORD ms) override { return real.IoTimeout(ms); }
    plat::RealClock real{0.01, 0.1, 300};
    std::vector<HANDLE> stops;
  } stopClock;
  File("set/FactoryImage2.mbn", Single(header, table, data));
  StopOn([](const Event& e) { return e.code == EV_EFS_ERASE; });
  plat::SetTiming(&stopClock);
  const BYTE result = Nand(files / "set", loaderPath);
  plat::SetTiming(&clock);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(recorder.events.back(), Event(EV_EFS_ERASE_FAIL, 16, 0x240, 0));
  ASSERT_FALSE(stopClock.stops.empty());
  for (HANDLE h : stopClock.stops) EXPECT_EQ(h, stop);
}

}  // namespace
