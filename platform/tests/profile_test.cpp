/*
 * Tests the INI reader and writer against Windows profile rules. Sections and keys match in any
 * letter case, values are trimmed and have their quotes stripped, the first of two duplicate keys
 * wins, comment lines are skipped, and numbers are read up to the first non-digit. The writing
 * tests check that one line changes in place, that new keys and sections are appended, that the
 * file mode is kept and that values holding a newline are refused. Each file lives in a
 * fixture-owned temporary folder.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/support/tempdir.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  // Every call overwrites the same a.ini in the fixture's folder and returns its path.
  std::string Make(const std::string& text) { return dir.Write("a.ini", text); }
  testsupport::TempDir dir;
};

TEST_F(ProfileTest, ReadsWithWindowsSemantics) {
  // CRLF endings, padded keys and values, a quoted value, duplicates that differ only in case and
  // a comment line are mixed into one file.
  std::string path = Make(
      "FILECODE:1234\r\n"
      "[Function]\r\n"
      "  SoftwareType =  3  \r\n"
      "BAUDRATE=12abc\r\n"
      "quoted=\"  spaced  \"\r\n"
      "empty=\r\n"
      "neg=-7\r\n"
      "hex=0x1F\r\n"
      "word=abc\r\n"
      "dup=first\r\n"
      "DUP=second\r\n"
      "; comment=ignored\r\n"
      "[other]\r\n"
      "SoftwareType=9\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } strings[] = {
      {"FUNCTION", "SOFTWARETYPE", "3"}, {"function", "quoted", "  spaced  "}, {"Function", "empty", ""},
      {"Function", "dup", "first"},      {"Function", "missing", "fallback"},  {"nosuch", "x", "fallback"},
      {"Function", "; comment", "fallback"}, {"OTHER", "softwaretype", "9"},
  };
  // The key is streamed along with a failure so it shows which case failed.
  for (const auto& c : strings) {
    EXPECT_EQ(plat::GetProfileString(path, c.section, c.key, "fallback"), c.expected) << c.key;
  }
  struct IntCase {
    const char* key;
    long expected;
  } ints[] = {{"SoftwareType", 3}, {"BAUDRATE", 12}, {"empty", 42}, {"neg", -7},
              {"hex", 31},         {"word", 0},      {"missing", 42}};
  // BAUDRATE=12abc gives 12 because reading stops at the first other character, hex accepts a 0x
  // prefix, a word gives 0, and an empty value falls back to the default like a missing key.
  for (const auto& c : ints) EXPECT_EQ(plat::GetProfileInt(path, "FUNCTION", c.key, 42), c.expected) << c.key;
  // Keys keep their written case and file order, and the duplicate appears once, under its first
  // spelling.
  EXPECT_EQ(plat::GetProfileKeys(path, "function"),
            (std::vector<std::string>{"SoftwareType", "BAUDRATE", "quoted", "empty", "neg", "hex", "word", "dup"}));
  EXPECT_EQ(plat::GetProfileSectionNames(path), (std::vector<std::string>{"Function", "other"}));
  // A missing file returns the default instead of failing.
  EXPECT_EQ(plat::GetProfileString(dir / "missing.ini", "a", "b", "fb"), "fb");
}

TEST_F(ProfileTest, CutsValuesAt1023Characters) {
  // A 2000-character value reads back as 1023 characters.
  std::string path = Make("[s]\nk=" + std::string(2000, 'x') + "\n");
  EXPECT_EQ(plat::GetProfileString(path, "s", "k").size(), 1023u);
}

TEST_F(ProfileTest, WritingChangesOneLineAndKeepsTheRest) {
  std::string path = Make("; header\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  ::chmod(path.c_str(), 0600);
  EXPECT_TRUE(plat::WriteProfileString(path, "a", "X", "10"));
  EXPECT_TRUE(plat::WriteProfileString(path, "A", "z", "3"));
  EXPECT_TRUE(plat::WriteProfileString(path, "C", "w", "4"));
  std::string text;
  testsupport::ReadFile(path, text);
  // X replaces x under its new spelling, z goes after the last key of A and before A's blank line,
  // and C is appended at the end after a blank separator line.
  EXPECT_EQ(text, "; header\r\n[A]\r\nX=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n");
  struct stat st;
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(plat::DeleteProfileKey(path, "A", "z"));
  EXPECT_TRUE(plat::DeleteProfileSection(path, "b"));
  testsupport::ReadFile(path, text);
  // Removing section b takes its header and lines up to the next header, so exactly one blank line
  // remains between A and C.
  EXPECT_EQ(text, "; header\r\n[A]\r\nX=10\r\n\r\n[C]\r\nw=4\r\n");
  // A value holding a newline is refused.
  EXPECT_FALSE(plat::WriteProfileString(path, "A", "k", "two\nlines"));
}

TEST_F(ProfileTest, WritingCreatesAMissingFileButNeverReplacesAnUnreadableOne) {
  std::string fresh = dir / "new.ini";
  EXPECT_TRUE(plat::WriteProfileString(fresh, "S", "k", "v"));
  EXPECT_EQ(plat::GetProfileString(fresh, "s", "K"), "v");
  std::string folder = dir.MakeDir("folder.ini");
  // A folder with the file's name cannot be read as a file, so the write fails instead of
  // replacing it.
  EXPECT_FALSE(plat::WriteProfileString(folder, "S", "k", "v"));
}

}  // namespace
