// Intel-HEX records, the loader base by MSM type, and the boot-block
// information put in when it cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/common/bbinfo.h"
#include "plugins/common/hex_loader.h"
#include "testing/support/tempdir.h"

namespace {

// Each case starts from an image that already holds 0x55. This shows that ParseHexRecord appends
// just the data bytes of a type-00 record and leaves earlier bytes alone. Non-data types and a
// line without a colon add nothing, and mixed-case hex digits are accepted.
TEST(HexRecord, OnlyDataRecordsGiveTheirCountOfBytes) {
  struct Case {
    const char* line;
    std::vector<BYTE> bytes;
  } cases[] = {
      {":0400100001020304E2", {1, 2, 3, 4}},
      {":03FFF000aBcD0EXX", {0xAB, 0xCD, 0x0E}},          // checksum not looked at
      {":020000040080FA", {}},                             // extended linear address
      {":00000001FF", {}},                                 // end of file
      {":02000002100 0EC", {}},                            // extended segment address
      {"0400100001020304E2", {}},                          // no colon
      {":04001000010203", {1, 2, 3}},                      // fewer pairs than the count
      {":0400100001G20304E2", {1}},                        // a bad pair ends the record
      {":04001000", {}},                                   // no data at all
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<BYTE> image{0x55};
    plugins::ParseHexRecord(c.line, image);
    std::vector<BYTE> expected{0x55};
    expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(image, expected) << c.line;
  }
}

// The extended address and end records add nothing; data bytes are appended in file order. An
// empty file and a missing file both make ReadHexLoader return false.
TEST(HexRecord, AFileBecomesOneImageInFileOrder) {
  testsupport::TempDir dir;
  std::string path = dir.Write("ram.hex",
                               ":020000040080FA\r\n:0200000011229B\r\n:03000200334455FF\r\n:00000001FF\r\n");
  std::vector<BYTE> image;
  ASSERT_TRUE(plugins::ReadHexLoader(path, image));
  EXPECT_EQ(image, (std::vector<BYTE>{0x11, 0x22, 0x33, 0x44, 0x55}));
  EXPECT_FALSE(plugins::ReadHexLoader(dir.Write("empty.hex", ""), image));
  EXPECT_FALSE(plugins::ReadHexLoader(dir / "missing.hex", image));
}

// The name is matched exactly and by case. A lowercase name, an unknown chip or an empty name
// falls back to 0x800000. MSM7627 gets 0xD900000 only when withMsm7627 is set and 0x800000
// otherwise.
TEST(HexRecord, BaseAddressByExactMsmType) {
  struct Case {
    const char* msm;
    bool withMsm7627;
    DWORD base;
  } cases[] = {
      {"QSD8650", false, 0x400000},  {"MSM7625", false, 0x1C00000}, {"MSM7627", true, 0xD900000},
      {"MSM7627", false, 0x800000},  {"msm7625", true, 0x800000},   {"MSM6085", true, 0x800000},
      {"", true, 0x800000},
  };
  for (const auto& c : cases) EXPECT_EQ(plugins::HexLoaderBase(c.msm, c.withMsm7627), c.base) << c.msm;
}

// For both flash types the defaults fill words 2, 3, 4, 6, 11, 12 and 13 with fixed values, and
// word 16 with 2048 only for type 7. The flash type in word 1 and the caller's word 17 are kept,
// and every other word of the first 18 stays zero.
TEST(BBInfo, DefaultsFillTheWordsTheSequencesUse) {
  for (DWORD type : {0u, 7u}) {
    BBINFO_S_TYPE info{};
    info.word[plugins::BB_FLASH_TYPE] = type;
    info.word[17] = 0x1234;
    plugins::ApplyBBInfoDefaults(info);
    BBINFO_S_TYPE expected{};
    expected.word[1] = type;
    expected.word[2] = 0x400000;
    expected.word[3] = 0x100000;
    expected.word[4] = 0x1000000;
    expected.word[6] = 0x10000;
    expected.word[11] = 0x10000;
    expected.word[12] = 8;
    expected.word[13] = 0x20000;
    expected.word[16] = type == 7 ? 2048 : 0;
    expected.word[17] = 0x1234;
    for (int i = 0; i < 18; ++i) EXPECT_EQ(info.word[i], expected.word[i]) << "type " << type << " word " << i;
  }
}

// An all-zero record gives a 0x10000 erase block; setting the selector word to 3 gives 0x40000.
TEST(BBInfo, WordFifteenSelectsTheEraseBlock) {
  BBINFO_S_TYPE info{};
  EXPECT_EQ(plugins::EraseBlockOf(info), 0x10000u);
  info.word[plugins::BB_ERASE_SELECT] = 3;
  EXPECT_EQ(plugins::EraseBlockOf(info), 0x40000u);
}

}  // namespace
