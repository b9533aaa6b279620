#include "engine/worker/imagechecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "testing/support/pattern.h"
#include "testing/support/tempdir.h"

namespace {

using testsupport::Pattern;

std::string Le32(DWORD v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  return s;
}

// body followed by the word its check needs.
std::string Summed(const std::string& body) { return body + Le32(AppWordSum(body)); }

TEST(AppWordSum, Table) {
  testsupport::TempDir dir;
  std::string big = Pattern(16384 * 2 + 7, 3);  // pieces of 16384, 16384 and 7 bytes: 3 bytes left out
  std::string corrupted = Summed(big);
  corrupted[100] ^= 0x01;
  struct Case {
    const char* name;
    std::string bytes;
    ImageRead result;
  } cases[] = {
      {"good", Summed(Pattern(1000, 1)), ImageRead::Ok},
      {"good over pieces", Summed(big), ImageRead::Ok},
      {"one changed byte", corrupted, ImageRead::Broken},
      {"only the word", Le32(kAppChecksumAddend), ImageRead::Ok},  // sums nothing: the addend alone
      {"only a wrong word", Le32(0), ImageRead::Broken},
      {"shorter than a word", "abc", ImageRead::Broken},
      {"empty", "", ImageRead::CannotOpen},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckAppWordSum(dir.Write(c.name, c.bytes)), c.result) << c.name;
  EXPECT_EQ(CheckAppWordSum(dir / "missing"), ImageRead::CannotOpen);
  // The bytes of a piece that do not fill a word are left out of the sum.
  EXPECT_EQ(AppWordSum(std::string(16384 + 3, '\x01')), AppWordSum(std::string(16384, '\x01')));
}

// The search as the worker first did it, kept as the reference for the
// results: blocks of 4096 bytes read one after the other, the file position
// moved back 20 bytes after each full block, the marker compared at every
// start position of a block where it fits.
int MarkerIn4096Blocks(const std::string& bytes) {
  const std::string marker(kImageMarker, sizeof kImageMarker);
  for (std::size_t at = 0;; at += 4096 - 20) {
    const std::string block = bytes.substr(std::min(at, bytes.size()), 4096);
    for (std::size_t i = 0; i + marker.size() <= block.size(); ++i) {
      if (block.compare(i, marker.size(), marker) == 0) return 1;
    }
    if (block.size() < 4096) return 0;
  }
}

TEST(ContainsMarker, Table) {
  testsupport::TempDir dir;
  const std::string marker(kImageMarker, sizeof kImageMarker);
  auto with = [&](std::size_t size, std::initializer_list<std::size_t> at, std::size_t length = sizeof kImageMarker) {
    std::string s = Pattern(size, 9);
    for (std::size_t a : at) s.replace(a, length, marker.substr(0, length));
    return s;
  };
  const std::size_t big = kMarkerReadBlock;  // the end of the first large read
  struct Case {
    const char* name;
    std::string bytes;
    int result;
  } cases[] = {
      {"none", Pattern(10000, 9), 0},
      {"none in several large blocks", Pattern(2 * big + 100, 9), 0},
      {"first block", with(10000, {100}), 1},
      {"at the very start", with(2 * big, {0}), 1},
      {"across the first 4096-byte block end", with(10000, {4090}), 1},
      {"last partial block", with(9000, {8500}), 1},
      {"at the very end", with(9000, {9000 - 16}), 1},
      {"at the very end of several large blocks", with(2 * big + 100, {2 * big + 100 - 16}), 1},
      {"across a large block end", with(2 * big, {big - 8}), 1},
      {"one byte across a large block end", with(2 * big, {big - 15}), 1},
      {"ending at a large block end", with(2 * big, {big - 16}), 1},
      {"starting at a large block end", with(2 * big, {big}), 1},
      {"at the end of a file of one large block", with(big, {big - 16}), 1},
      {"only its first 15 bytes across a large block end", with(2 * big, {big - 8}, 15), 0},
      {"only its first 15 bytes at the very end", with(big + 15, {big}, 15), 0},
      {"several times", with(2 * big, {5, big - 3, big + 4000, 2 * big - 16}), 1},
      {"file of the marker alone", marker, 1},
      {"shorter than the marker", marker.substr(0, 15), 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContainsMarker(dir.Write("image", c.bytes)), c.result) << c.name;
    EXPECT_EQ(MarkerIn4096Blocks(c.bytes), c.result) << c.name << ": the reference disagrees";
  }
  EXPECT_EQ(ContainsMarker(""), 2);
  EXPECT_EQ(ContainsMarker(dir / "missing"), 2);
}

TEST(ReadImageTrailerId, HeaderFoundThroughTheTrailer) {
  testsupport::TempDir dir;
  // Header at offset 100 = B - A with A = 0x1000, B = 0x1064.
  std::string image = Pattern(200, 4);
  image.replace(100, 8, std::string("\x01\x00\x02\x00", 4) + Le32(0xCAFE0001));
  std::string good = image + Le32(0x1000) + Le32(0x1064) + Le32(0);
  std::string outside = image + Le32(0x1000) + Le32(0x1000 + 210) + Le32(0);  // 210 + 8 > 212
  std::string wrapped = image + Le32(0x1064) + Le32(0x1000) + Le32(0);       // B - A wraps
  DWORD id = 7;
  EXPECT_EQ(ReadImageTrailerId(dir.Write("good", good), id), ImageRead::Ok);
  EXPECT_EQ(id, 0xCAFE0001u);
  EXPECT_EQ(ReadImageTrailerId(dir.Write("outside", outside), id), ImageRead::Broken);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(ReadImageTrailerId(dir.Write("wrapped", wrapped), id), ImageRead::Broken);
  EXPECT_EQ(ReadImageTrailerId(dir.Write("short", "12345678901"), id), ImageRead::Broken);
  EXPECT_EQ(ReadImageTrailerId(dir / "missing", id), ImageRead::CannotOpen);
}

TEST(VersionRules, Table) {
  EXPECT_TRUE(IsVersionRefused("MSM6085", "KT4BE270"));
  EXPECT_TRUE(IsVersionRefused("MSM6085", "kt4be680x"));
  EXPECT_FALSE(IsVersionRefused("MSM6085", "Kt4BE270"));   // mixed case prefix
  EXPECT_FALSE(IsVersionRefused("MSM6085", "KT270BE270"));  // first "270" at index 2
  EXPECT_FALSE(IsVersionRefused("MSM6055", "KT4BE270"));
  EXPECT_FALSE(IsVersionRefused("MSM6085", ""));

  EXPECT_TRUE(IsGatedVersion("kt4be722"));
  EXPECT_TRUE(IsGatedVersion("KN4BE724"));
  EXPECT_FALSE(IsGatedVersion("KT4BE725"));

  EXPECT_TRUE(IsModelMatchWanted("T7010", false));
  EXPECT_FALSE(IsModelMatchWanted("t7010", false));
  EXPECT_TRUE(IsModelMatchWanted("X100", true));
  EXPECT_FALSE(IsModelMatchWanted("X100", false));
  EXPECT_FALSE(IsModelMatchWanted("", true));
}

}  // namespace
