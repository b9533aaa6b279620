// The container reader: the header values, the partition table in both
// forms, and the block size of a page size.
#include "plugins/corvex/imagefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/corvex/tests/container_builder.h"
#include "testing/support/tempdir.h"

namespace {

using corvex::CImageFile;
using corvex::HeaderInfo;
using corvex::PartitionEntry;
using corvextest::Partition;

TEST(ImageHeader, ValueFollowsTheKeyItsEqualsAndOneBlank) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  } cases[] = {
      {"msm = MSM7625 flash_device = K9F1G08 page_bytes_user = 2048 ", "page_bytes_user", "2048"},
      {"msm = MSM7625 flash_device = K9F1G08 page_bytes_user = 2048 ", "flash_device", "K9F1G08"},
      {"msm = MSM7625", "msm", "MSM7625"},  // the value may end the text
      // No blank after "=": the first blank 8 characters on still counts,
      // and the next word becomes the value.
      {"msm=MSM7625 flash_device = X ", "msm", "flash_device"},
      {"msm=MSM7625AB flash_device = X ", "msm", ""},  // the blank comes too late
      {"flash_device = X ", "msm", ""},
      {"msm MSM7625 ", "msm", ""},  // no "="
  };
  for (const auto& c : cases) EXPECT_EQ(CImageFile::GetValue(c.text, c.key), c.value) << c.text;
}

TEST(ImageHeader, ReadsTheThreeValuesOfASingleFileOrAHeadFile) {
  testsupport::TempDir dir;
  const std::string text = corvextest::HeaderText("MSM6085XYZ", "samsung_k91g08", "512");
  // Zero bytes count as blanks.
  const char zeros[] = "msm =\0MSM7627\0flash_device =\0NAND2G\0page_bytes_user =\0002048\0";
  const std::string zeroSeparated(zeros, sizeof zeros - 1);
  struct Case {
    const char* name;
    std::string bytes;
    HeaderInfo info;
  } cases[] = {
      {"single", corvextest::SingleFile(text, corvextest::TableBytes({}), "DATA"),
       {"MSM6085XYZ", "samsung_k91g08", "512"}},
      {"head", corvextest::HeadFile(text), {"MSM6085XYZ", "samsung_k91g08", "512"}},
      {"zeros", corvextest::HeadFile(zeroSeparated), {"MSM7627", "NAND2G", "2048"}},
      {"nomagic", std::string(8, '\0') + "Image file without header" + std::string(60, ' ') + text, {}},
      {"short", corvextest::Head(text, 80, 80) + text, {}},  // no room for a text before H
      // H beyond the end of the file: only the bytes the file holds are read.
      {"truncated", corvextest::Head("msm = MSM7625 ", 2000, 2000), {"MSM7625", "", ""}},
  };
  for (const auto& c : cases) {
    CImageFile file(dir.Write(std::string(c.name) + ".mbn", c.bytes));
    HeaderInfo info{"stale", "stale", "stale"};
    EXPECT_TRUE(file.ReadHeaderInfo(info)) << c.name;
    EXPECT_EQ(info.msm, c.info.msm) << c.name;
    EXPECT_EQ(info.flashDevice, c.info.flashDevice) << c.name;
    EXPECT_EQ(info.pageBytes, c.info.pageBytes) << c.name;
  }
}

std::vector<PartitionEntry> Entries(const std::vector<Partition>& partitions) {
  std::vector<PartitionEntry> out;
  for (const Partition& p : partitions) {
    PartitionEntry e;
    e.firstBlock = p.first;
    e.lastBlock = p.last;
    e.dataBlocks = p.dataBlocks;
    for (std::size_t i = 0; i < 4 && i < p.name.size(); ++i) e.name[i] = p.name[i];
    out.push_back(e);
  }
  return out;
}

TEST(PartitionTable, ReadsTheRecordsUpToTheEndRecord) {
  testsupport::TempDir dir;
  const std::vector<Partition> two = {{0, 9, 4, "SBL1"}, {10, 19, 4, "AMSS"}};
  const std::vector<Partition> three = {{0, 3, 1, "A"}, {4, 7, 2, "B"}, {8, 11, 3, "C"}};

  // A single file: the table between H and D.
  CImageFile single(dir.Write("FactoryImage2.mbn", corvextest::SingleFile("msm = MSM7625 ",
                                                                           corvextest::TableBytes(two), "DATA")));
  std::vector<PartitionEntry> entries = {PartitionEntry{}};
  ASSERT_TRUE(single.ReadPartitionTable(entries));
  EXPECT_EQ(entries, Entries(two));
  DWORD d = 0;
  EXPECT_TRUE(single.GetDataOffset(d));
  EXPECT_EQ(d, 80u + 14 + 48);

  // A bare table file of three records without the end record: zeros follow
  // up to the 1024 bytes read, each a partition of one block without data,
  // and records count from the positions 0 to 992 only.
  CImageFile bare(dir.Write("partitionTable.mbn", corvextest::TableBytes(three, false)));
  ASSERT_TRUE(bare.ReadPartitionTable(entries));
  ASSERT_EQ(entries.size(), 63u);
  EXPECT_EQ(std::vector<PartitionEntry>(entries.begin(), entries.begin() + 3), Entries(three));
  EXPECT_EQ(entries.back(), PartitionEntry{});
  EXPECT_TRUE(bare.GetDataOffset(d));
  EXPECT_EQ(d, 0u);

  EXPECT_FALSE(CImageFile(dir / "missing.mbn").ReadPartitionTable(entries));
  EXPECT_TRUE(entries.empty());
}

TEST(PartitionTable, ATableAreaTooSmallForARecordHoldsNone) {
  testsupport::TempDir dir;
  const std::string records = corvextest::TableBytes({{0, 9, 4, "SBL1"}, {10, 19, 4, "AMSS"}});
  struct Case {
    const char* name;
    std::uint32_t h, d;
  } cases[] = {{"d_below_h", 100, 90}, {"d_equals_h", 100, 100}, {"one_short", 100, 116}};
  for (const auto& c : cases) {
    std::string bytes = corvextest::Head("msm = MSM7625 ", c.h, c.d);
    bytes.resize(c.h, ' ');
    CImageFile file(dir.Write(std::string(c.name) + ".mbn", bytes + records));
    std::vector<PartitionEntry> entries;
    EXPECT_TRUE(file.ReadPartitionTable(entries)) << c.name;
    EXPECT_TRUE(entries.empty()) << c.name;
  }
}

TEST(BlockSize, ThirtyTwoSmallPagesOrSixtyFourLargeOnes) {
  struct Case {
    const char* pageBytes;
    std::uint64_t block;
  } cases[] = {{"512", 0x4200}, {"2048", 135168}, {"4096", (4096 + 64) * 64}, {"", 4096}, {"abc", 4096},
               {"2048x", 135168}};
  for (const auto& c : cases)
    EXPECT_EQ(corvex::GetBlockBytes(corvex::PageBytesValue(c.pageBytes)), c.block) << c.pageBytes;
  EXPECT_GT(corvex::GetBlockBytes(corvex::PageBytesValue("99999999999")), 0xFFFFFFFFu);
}

}  // namespace
