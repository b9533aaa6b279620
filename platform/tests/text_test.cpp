/*
 * Tests conversion between UTF-8 and code page 936, strict UTF-8 validation, line splitting as
 * text-mode reading does it, and whole-file reads. It also tests the path-part checks:
 * SanitizePathPart strips a name down to safe characters with a fallback, and IsPlainPathPart
 * accepts any single entry name that is not special.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/pathpart.h"
#include "testing/support/tempdir.h"

namespace {

TEST(Text, DecodesUtf8AsItIsAndOtherBytesFromCodePage936) {
  struct Case {
    std::string bytes, expected;
  } cases[] = {
      {"plain", "plain"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},  // UTF-8 stays
      {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},          // GBK for the same two characters
      {"a\xFF", "a\xEF\xBF\xBD"},                               // neither: replacement
  };
  // Valid UTF-8 is returned unchanged, other bytes are converted as GBK, and a byte that neither
  // can decode becomes the replacement character.
  for (const auto& c : cases) EXPECT_EQ(plat::DecodeText(c.bytes), c.expected);
  std::string gbk;
  // Encoding goes the other way and must give back the same GBK bytes.
  EXPECT_TRUE(plat::EncodeCp936("\xE4\xB8\xAD\xE6\x96\x87", gbk));
  EXPECT_EQ(gbk, "\xD6\xD0\xCE\xC4");
}

TEST(Text, Utf8Validation) {
  // An empty string counts as valid.
  EXPECT_TRUE(plat::IsValidUtf8(""));
  EXPECT_TRUE(plat::IsValidUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(plat::IsValidUtf8("\xC0\x80"));      // overlong
  EXPECT_FALSE(plat::IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(plat::IsValidUtf8("\xE4\xB8"));      // cut short
}

TEST(Text, SplitsLinesLikeTextModeReading) {
  // CRLF and LF both end a line, a last line without an ending is kept, and a trailing line ending
  // adds no empty entry.
  EXPECT_EQ(plat::SplitTextLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(plat::SplitTextLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  // A lone CR stays part of the line.
  EXPECT_EQ(plat::SplitTextLines("a\rb\n"), (std::vector<std::string>{"a\rb"}));
  EXPECT_TRUE(plat::SplitTextLines("").empty());
}

TEST(Text, ReadsFilesAsBytesAndRefusesFolders) {
  testsupport::TempDir dir;
  std::string bytes;
  // Zero bytes and CRLF survive because the file is read without any text translation.
  EXPECT_TRUE(plat::ReadWholeFile(dir.Write("f", std::string("a\0b\r\n", 5)), bytes));
  EXPECT_EQ(bytes, std::string("a\0b\r\n", 5));
  // A folder path fails, although it can be opened.
  EXPECT_FALSE(plat::ReadWholeFile(dir.Path(), bytes));
  EXPECT_FALSE(plat::ReadWholeFile(dir / "none", bytes));
}

TEST(PathPart, KeepsOnlySafeCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"ORVO-V600", "ORVO-V600"}, {"../../etc", "....etc"}, {"..", "OTHER"}, {".", "OTHER"},
               {"a/b\\c", "abc"},          {"", "OTHER"},           {"*?", "OTHER"}, {"x y\n", "xy"}};
  for (const auto& c : cases) EXPECT_EQ(plat::SanitizePathPart(c.in, "OTHER"), c.out) << c.in;
  // Long names are cut to kPathPartMax characters.
  EXPECT_EQ(plat::SanitizePathPart(std::string(100, 'a'), "OTHER").size(), plat::kPathPartMax);
  EXPECT_TRUE(plat::IsSafePathPart("NAND_1G"));
  EXPECT_FALSE(plat::IsSafePathPart("a/b"));
  EXPECT_FALSE(plat::IsSafePathPart(".."));
  EXPECT_FALSE(plat::IsSafePathPart("a*"));
}

TEST(PathPart, PlainPartNamesOneEntryAsItIs) {
  struct Case {
    const char* text;
    bool plain;
  } cases[] = {{"samsung_k91g08", true}, {"NAND 1G (x8)", true}, {"a..b", true},   {"", false},
               {".", false},             {"..", false},         {"a/b", false},    {"a\\b", false},
               {"K9*", false},           {"K9?", false},        {"a\tb", false},   {"a\x7f", false}};
  for (const auto& c : cases) EXPECT_EQ(plat::IsPlainPathPart(c.text), c.plain) << c.text;
}

}  // namespace
