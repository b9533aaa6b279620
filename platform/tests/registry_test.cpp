/*
 * Tests RegistryStore, which keeps registry-style keys and values in an INI file inside a
 * temporary folder. A key must be created before values can be written to it, and every value
 * reads back exactly as written, whatever characters it holds.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "testing/support/tempdir.h"

namespace {

const char* kKey = "SOFTWARE\\Tavrin\\Flashwell\\Single";

TEST(RegistryStore, KeysAreOpenedNeverCreated) {
  testsupport::TempDir dir;
  plat::RegistryStore reg(dir / "registry.ini");
  std::string v = "unchanged";
  // Without CreateKey the write fails, and the failed read leaves the output string untouched.
  EXPECT_FALSE(reg.WriteValue(kKey, "AppPath", "x"));
  EXPECT_FALSE(reg.ReadValue(kKey, "AppPath", v));
  EXPECT_EQ(v, "unchanged");
  EXPECT_FALSE(reg.KeyExists(kKey));
}

TEST(RegistryStore, ReadsBackExactlyWhatWasWritten) {
  testsupport::TempDir dir;
  plat::RegistryStore reg(dir / "registry.ini");
  ASSERT_TRUE(reg.CreateKey(kKey));
  // Empty text, edge blanks, quotes, backslashes, a newline and a long run are exactly what plain
  // INI lines would trim, unquote or split; each write replaces the previous value.
  for (std::string text : {std::string(), std::string("  blanks kept  "), std::string("\"quoted\""),
                           std::string("C:\\dir\\file.bin"), std::string("two\nlines"), std::string(127, 'a')}) {
    ASSERT_TRUE(reg.WriteValue(kKey, "Value", text));
    std::string back;
    // Value names match in any letter case.
    ASSERT_TRUE(reg.ReadValue(kKey, "value", back));
    EXPECT_EQ(back, text);
  }
  std::string v;
  EXPECT_FALSE(reg.ReadValue(kKey, "Other", v));
  EXPECT_FALSE(reg.ReadValue("SOFTWARE\\Tavrin", "Value", v));  // a parent is a different key
}

}  // namespace
