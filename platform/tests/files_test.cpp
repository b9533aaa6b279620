#include "platform/files.h"

#include <gtest/gtest.h>

#include "testing/support/tempdir.h"

namespace {

TEST(Files, FoldersAreCreatedOneLevelAtATime) {
  testsupport::TempDir dir;
  EXPECT_TRUE(plat::DirectoryExists(dir.Path()));
  EXPECT_FALSE(plat::DirectoryExists(dir / "a"));
  EXPECT_FALSE(plat::CreateDirectory(dir / "a/b"));  // parent missing
  EXPECT_TRUE(plat::CreateDirectory(dir / "a"));
  EXPECT_FALSE(plat::CreateDirectory(dir / "a"));  // already there
  EXPECT_TRUE(plat::CreateDirectory(dir / "a/b"));
  EXPECT_TRUE(plat::DirectoryExists(dir / "a/b"));
  // A file is not a folder.
  std::string file = dir.Write("f.txt", "x");
  EXPECT_FALSE(plat::DirectoryExists(file));
}

TEST(Files, FlushNeedsAnExistingFile) {
  testsupport::TempDir dir;
  std::string file = dir.Write("sub/f.qnv", "data");
  EXPECT_TRUE(plat::FlushFileToDisk(file));
  EXPECT_FALSE(plat::FlushFileToDisk(dir / "missing.qnv"));
  EXPECT_FALSE(plat::FlushFileToDisk(""));
}

}  // namespace
