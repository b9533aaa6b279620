#include "engine/common/langtable.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/common/formatargs.h"
#include "engine/common/stringtable.h"
#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"

namespace {

struct LineCase {
  const char* file;
  int id;
  std::optional<std::string> text;  // nullopt: nothing stored under id
};

TEST(LangTableFile, LineRules) {
  const std::string longLine = "40;;;" + std::string(1019, 'x');  // 1024 characters
  const LineCase cases[] = {
      {"12;;;a;;;b\n", 12, "a;;;b"},
      {" 7 ;;;x\n", 7, "x"},
      {"abc;;;x\n", 0, "x"},
      {"+8;;;plus\n", 8, "plus"},
      {"20;;;\n", 20, std::nullopt},
      {";;;x\n", 0, std::nullopt},
      {"21 no separator\n", 21, std::nullopt},
      {"\n\n22;;;after blanks", 22, "after blanks"},
      {"30;;;one\\ntwo\n", 30, "one\ntwo"},
      {"31;;;crlf\r\n", 31, "crlf"},
      {"32;;;a\rb\rc\n", 32, "ab\rc"},        // only the first CR goes
      {"33;;;\r\r\n", 33, std::nullopt},     // empty once its CR is gone
      {"34;;;old\n34;;;new\n", 34, "new"},
      {"35;;;kept\n35;;;\n", 35, "kept"},   // an empty later line does not replace
      {"36;;;\\\\n\n", 36, "\\\n"},
      {"99999999999;;;big\n", 2147483647, "big"},
  };
  for (const auto& c : cases) {
    CLangTable table;
    table.Load(c.file);
    const std::string* got = table.Find(c.id);
    if (c.text) {
      ASSERT_NE(got, nullptr) << c.file;
      EXPECT_EQ(*got, *c.text) << c.file;
    } else {
      EXPECT_EQ(got, nullptr) << c.file;
    }
  }
  CLangTable table;
  table.Load(longLine + "\n41;;;next\n");
  EXPECT_EQ(table.Find(40), nullptr);
  ASSERT_NE(table.Find(41), nullptr);
  EXPECT_EQ(*table.Find(41), "next");
}

TEST(LangTableFile, MissingFileLeavesTableEmpty) {
  CLangTable table;
  EXPECT_FALSE(table.LoadFile("/nonexistent/resource.txt"));
  EXPECT_EQ(table.Find(0), nullptr);
}

TEST(BuiltinStrings, ExactTextsAcrossTheTable) {
  const std::pair<int, const char*> cases[] = {
      {104, "Save-Download"},
      {157, "Found phone!"},
      {174, "Downloading app(0x%x/0x%x)..."},
      {195, "Restore %s(%d) fail!"},
      {209, "The config file is broken,please reinstall software!"},
      {320, "Can not known boot system!"},
      {331, "The rom space(%fM) is not enough to download the file!"},
      {512, "The operator is complate,the new version is : "},
      {522, "Format filesystem fail!!"},
      {57344, "Parvo"},
  };
  for (const auto& [id, text] : cases) {
    const char* got = FindBuiltinString(id);
    ASSERT_NE(got, nullptr) << id;
    EXPECT_STREQ(got, text) << id;
  }
  for (int id : {0, 103, 107, 342, 343, 344, 523, 70000}) EXPECT_EQ(FindBuiltinString(id), nullptr) << id;
}

TEST(FormatArguments, KindsAndRefusals) {
  using namespace std::string_literals;
  struct Case {
    std::string format;
    bool usable;
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      {"plain text", true, {}},
      {"100%% done", true, {}},
      {"Downloading(0x%x/0x%08X)", true, {"int", "int"}},
      {"Restore %s(%d) fail!", true, {"str", "int"}},
      {"%-5.2ld %lld %hd %c", true, {"lint", "llint", "int", "int"}},
      {"%*x", false, {}},  // the width would come from the first number
      {"%.*x", false, {}},
      {"(%fM) %Lg %p", true, {"double", "Ldouble", "ptr"}},
      {"%999d %-0.999s", true, {"int", "str"}},
      {"ROM %999999999f M", false, {}},  // a text of a gigabyte
      {"%.1000s", false, {}},
      {"%n", false, {}},
      {"%1$s", false, {}},
      {"ends in %", false, {}},
      {"%k", false, {}},
      // Length letters are read as one group, and only the groups the C
      // standard defines for the letter pass: the C library reads the others
      // its own way.
      {"%hhx %jd %zu %td %qd %lf %ls %lc %S", true,
       {"int", "jint", "zint", "tint", "llint", "double", "wstr", "wint", "wstr"}},
      {"(%jlS%c%S", false, {}},  // %jl takes nothing: the int would be read as a wide string
      {"%hjS", false, {}},
      {"%hlS", false, {}},
      {"%zzS", false, {}},
      {"%lS", false, {}},
      {"%hS", false, {}},
      {"%llc", false, {}},  // a wide character, not a 64-bit number
      {"%jc", false, {}},
      {"%zc", false, {}},
      {"%tc", false, {}},
      {"%qc", false, {}},
      {"%hc", false, {}},
      {"%hs", false, {}},
      {"%hf", false, {}},
      {"%hp", false, {}},
      {"%\0x"s, false, {}},  // a NUL byte where a flag may stand
      {"%5\0S"s, false, {}},  // and where a length letter may
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.format));
    std::vector<std::string> kinds;
    EXPECT_EQ(FormatArguments(c.format, kinds), c.usable);
    if (c.usable) {
      EXPECT_EQ(kinds, c.kinds);
    }
  }
  EXPECT_TRUE(SameFormatArguments("Ram (0x%X of 0x%x)", "Downloading ram(0x%x/0x%x)..."));
  EXPECT_FALSE(SameFormatArguments("Ram %s", "Downloading ram(0x%x/0x%x)..."));
  EXPECT_FALSE(SameFormatArguments("Ram 0x%x", "Downloading ram(0x%x/0x%x)..."));
  EXPECT_FALSE(SameFormatArguments("%x %x %n", "%x %x"));
}

// GetResString reads resource/resource.txt in the program folder once.
class ResString : public ::testing::Test {
 protected:
  void Use(const std::string& file) {
    dir.Write("resource/resource.txt", file);
    folder.emplace(dir.Path());
    DestroyLangTable();
  }
  void TearDown() override {
    UseBuiltinStringTable(true);
    folder.reset();
    DestroyLangTable();
  }
  testsupport::TempDir dir;
  std::optional<testsupport::ScopedAppDir> folder;
};

TEST_F(ResString, FileThenBuiltinThenEmpty) {
  using namespace std::string_literals;
  Use("157;;;Telefon gefunden!\n"
      "159;;;\n"
      "164;;;RAM (0x%x von 0x%x)\\n\n"   // same arguments: used
      "165;;;RAM fail %s\n"             // would read a string where a number was passed
      "172;;;%*x\n"                     // takes two ints, the first as its width
      "173;;;%.*x\n"
      "174;;;app %x %x %n\n"
      "176;;;100%\n"                    // the built-in text is no format: taken as it is
      "331;;;ROM %999999999f M\n"        // a width that would build a gigabyte
      "342;;;Folder missing %s\n"       // no built-in text to compare with
      "166;;;Erasing %\0x/%x\n"          // a NUL byte inside a conversion
      "600;;;extra\n"s);
  EXPECT_EQ(GetResString(157), "Telefon gefunden!");
  EXPECT_EQ(GetResString(159), "Can not open port!");
  EXPECT_EQ(GetResString(164), "RAM (0x%x von 0x%x)\n");
  EXPECT_EQ(GetResString(165), "Download ram fail!(0x%x/0x%x)");
  EXPECT_EQ(GetResString(172), "Erasing app(0x%x/0x%x)...");
  EXPECT_EQ(GetResString(173), "Erase app fail!(0x%x/0x%x)");
  EXPECT_EQ(GetResString(174), "Downloading app(0x%x/0x%x)...");
  EXPECT_EQ(GetResString(176), "100%");
  EXPECT_EQ(GetResString(331), "The rom space(%fM) is not enough to download the file!");
  EXPECT_EQ(GetResString(342), "Folder missing %s");
  EXPECT_EQ(GetResString(166), "Erasing boot(0x%x/0x%x)...");
  EXPECT_EQ(GetResString(600), "extra");
  EXPECT_EQ(GetResString(601), "");
}

TEST_F(ResString, FileReadOnceUntilDestroyed) {
  Use("157;;;first\n");
  EXPECT_EQ(GetResString(157), "first");
  dir.Write("resource/resource.txt", "157;;;second\n");
  EXPECT_EQ(GetResString(157), "first");
  DestroyLangTable();
  EXPECT_EQ(GetResString(157), "second");
}

TEST_F(ResString, MissingFileGivesBuiltinTexts) {
  folder.emplace(dir.Path());
  DestroyLangTable();
  EXPECT_EQ(GetResString(189), "Download successfully!");
}

TEST_F(ResString, ShippedLanguageFileLeavesTheBuiltinTexts) {
  folder.emplace("");  // the program folder of the build
  DestroyLangTable();
  for (int id : {155, 157, 164, 209, 512}) EXPECT_EQ(GetResString(id), FindBuiltinString(id)) << id;
  EXPECT_EQ(GetResString(0), "") << "a comment line read as a text";
}

TEST_F(ResString, WithoutBuiltinTableOnlyTheFileAnswers) {
  Use("343;;;Rebooting to fastboot...\n165;;;bad %s\n");
  UseBuiltinStringTable(false);
  EXPECT_EQ(GetResString(343), "Rebooting to fastboot...");
  EXPECT_EQ(GetResString(157), "");
  EXPECT_EQ(GetResString(165), "Download ram fail!(0x%x/0x%x)");
}

}  // namespace
