/*
 * Tests the file helpers, IsAllZero, the registry-value helpers and CFileFinder against temporary
 * folders. RegistryValues starts from a store without keys, where MakePageKeys must run before any
 * page value can be written or read; FileFinder fills a folder with files and two subfolders whose
 * names mix case.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/common/filefinder.h"
#include "engine/common/filehelpers.h"
#include "engine/common/registryvalues.h"
#include "platform/registry.h"
#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"

namespace {

TEST(FileHelpers, ExistsAndSize) {
  testsupport::TempDir dir;
  dir.Write("empty", "");
  dir.Write("five", "12345");
  dir.MakeDir("folder");
  // A FIFO exists as a file but has size 0, while a folder counts as neither existing nor sized.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    bool exists;
    std::int64_t size;
  } cases[] = {
      {"empty", true, 0}, {"five", true, 5}, {"folder", false, 0}, {"missing", false, 0}, {"pipe", true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileExists(dir / c.name), c.exists) << c.name;
    EXPECT_EQ(GetStreamFileSize(dir / c.name), c.size) << c.name;
  }
}

TEST(FileHelpers, SizeOfAFileBeyondFourGiBIsWhole) {
  testsupport::TempDir dir;
  std::string path = dir.Write("big.iso", "");
  // 5 GiB + 1 is 5368709121; cut to 32 bits it would read as 1073741825.
  const std::int64_t size = (std::int64_t{5} << 30) + 1;
  ASSERT_EQ(::truncate(path.c_str(), size), 0);  // sparse: no disk space used
  EXPECT_EQ(GetStreamFileSize(path), size);
}

TEST(FileHelpers, IsAllZero) {
  const unsigned char meid[7] = {0, 0, 0, 0, 0, 0, 0};
  const unsigned char last[7] = {0, 0, 0, 0, 0, 0, 1};
  EXPECT_TRUE(IsAllZero(meid, sizeof meid));
  EXPECT_FALSE(IsAllZero(last, sizeof last));
  // Only the first n bytes are checked: 6 leaves out the trailing 1, and a null pointer with
  // length 0 counts as all zero.
  EXPECT_TRUE(IsAllZero(last, 6));
  EXPECT_TRUE(IsAllZero(nullptr, 0));
}

class RegistryValues : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  // The store is registry.ini of this program folder.
  testsupport::ScopedEnv registry{"PARVO_REGISTRY_FILE", ""};
  testsupport::ScopedAppDir appDir{dir.Path()};
};

TEST_F(RegistryValues, KeysMustExistAndAreNeverCreated) {
  std::string text = "kept";
  // With no keys made, writes fail and a failed read leaves its output as it was.
  EXPECT_FALSE(RegWriteString(kRegDownloadPage, "APPSELECT", "1"));
  EXPECT_FALSE(RegReadString(kRegDownloadPage, "APPSELECT", text));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(plat::RegistryStore().KeyExists(kRegDownloadPage));
}

TEST_F(RegistryValues, PageKeysFromInstallationTakeValuesUpTo127Characters) {
  // MakePageKeys makes the five page keys and, as the writes below need, the AppFileList and
  // BootFileList keys under the first two.
  ASSERT_TRUE(MakePageKeys(dir / "registry.ini"));
  for (const char* key :
       {kRegDownloadPage, kRegExDownloadPage, kRegISODownloadPage, kRegMulDownloadPage, kRegSaveDownloadPage}) {
    for (const std::string& value : {std::string(), std::string("/home/op/App/image.bin"), std::string(127, 'a')}) {
      ASSERT_TRUE(RegWriteString(key, "App path", value)) << key;
      std::string back = "x";
      EXPECT_TRUE(RegReadString(key, "App path", back)) << key;
      EXPECT_EQ(back, value);
    }
  }
  // A 128-character value is stored but cannot be read back, and the failed read leaves the output
  // untouched.
  ASSERT_TRUE(RegWriteString(kRegExDownloadPage, "Ram path", std::string(128, 'r')));
  std::string back = "kept";
  EXPECT_FALSE(RegReadString(kRegExDownloadPage, "Ram path", back));
  EXPECT_EQ(back, "kept");
  for (const char* key : {kRegDownloadPage, kRegExDownloadPage}) {
    for (const char* list : {"\\AppFileList", "\\BootFileList"})
      EXPECT_TRUE(RegWriteString(std::string(key) + list, "FILE00", "/home/op/App/image.bin")) << key << list;
  }
  // Installing again keeps what the pages stored.
  ASSERT_TRUE(MakePageKeys(dir / "registry.ini"));
  // 127 a's was the last value the loop wrote to this key.
  EXPECT_TRUE(RegReadString(kRegSaveDownloadPage, "App path", back));
  EXPECT_EQ(back, std::string(127, 'a'));
}

class FileFinder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b_ram.bin", "A_RAM.bin", "loader.hex", "README", "x.mbn"}) dir.Write(name, "x");
    dir.MakeDir("Sub.bin");
    dir.MakeDir("NAND_K9F1G08");
  }
  testsupport::TempDir dir;
};

// Star and question mark match without case, the second argument is added as an extension, and a
// name sorted earlier wins: A_RAM.bin over b_ram.bin, though b_ram.bin was written first. An empty
// name and extension find nothing.
TEST_F(FileFinder, WildcardsWithoutCaseInSortedOrder) {
  const std::string resident = "\xD7\xA4\xC1\xF4\xB3\xCC\xD0\xF2";  // "resident program", code page 936
  dir.Write("v2_\xE9\xA9\xBB\xE7\x95\x99\xE7\xA8\x8B\xE5\xBA\x8F.bin", "x");  // the same four characters, UTF-8
  struct Case {
    std::string name, pattern, match;
  } cases[] = {
      {"*ram*", ".bin", "A_RAM.bin"},
      {"LOADER", ".HEX", "loader.hex"},
      {"?oader", ".hex", "loader.hex"},
      {"?loader", ".hex", ""},
      {"*", ".hex", "loader.hex"},
      {"sub", ".bin", "Sub.bin"},          // folders match too
      {"nand_k9f1g08", "", "NAND_K9F1G08"},
      {"README", ".*", "README"},         // ".*" also stands for no extension
      {"*", ".*", "A_RAM.bin"},
      {"*" + resident + "*", ".bin", "v2_\xE9\xA9\xBB\xE7\x95\x99\xE7\xA8\x8B\xE5\xBA\x8F.bin"},
      {"x", ".mbn", "x.mbn"},
      {"x", ".bin", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    CFileFinder finder(dir.Path(), c.pattern);
    EXPECT_EQ(finder.FindFirst(c.name), c.match.empty() ? "" : dir / c.match) << c.name << c.pattern;
  }
}

TEST_F(FileFinder, NamesThatLeaveTheFolderFindNothing) {
  dir.Write("Sub.bin/inner.bin", "x");
  dir.Write("outside.bin", "x");
  CFileFinder finder(dir / "Sub.bin", "");
  EXPECT_EQ(finder.FindFirst("inner.bin"), dir / "Sub.bin/inner.bin");
  // Names that climb with either separator, absolute paths and names reaching into a subfolder
  // find nothing, as do a pattern holding a separator and a folder that does not exist.
  for (const char* name : {"../outside.bin", "..\\outside.bin", "../*", "/etc/passwd", "sub/inner.bin"}) {
    EXPECT_EQ(finder.FindFirst(name), "") << name;
  }
  CFileFinder withPattern(dir.Path(), "/inner.bin");
  EXPECT_EQ(withPattern.FindFirst("Sub"), "");
  CFileFinder missing(dir / "missing", ".bin");
  EXPECT_EQ(missing.FindFirst("*"), "");
}

}  // namespace
