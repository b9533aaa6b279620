/*
 * Tests folder creation, the folder-exists check and flushing a file to disk, all inside a
 * temporary folder owned by TempDir, whose slash operator joins a name onto that folder.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "testing/support/tempdir.h"

namespace {

TEST(Files, FoldersAreCreatedOneLevelAtATime) {
  testsupport::TempDir dir;
  EXPECT_TRUE(plat::DirectoryExists(dir.Path()));
  EXPECT_FALSE(plat::DirectoryExists(dir / "a"));
  // CreatePrivateDirectory makes only the last level, so a missing parent fails, and a second call
  // on an existing folder returns false.
  EXPECT_FALSE(plat::CreatePrivateDirectory(dir / "a/b"));  // parent missing
  EXPECT_TRUE(plat::CreatePrivateDirectory(dir / "a"));
  EXPECT_FALSE(plat::CreatePrivateDirectory(dir / "a"));  // already there
  EXPECT_TRUE(plat::CreatePrivateDirectory(dir / "a/b"));
  EXPECT_TRUE(plat::DirectoryExists(dir / "a/b"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "a/b").c_str(), &st), 0);
  // Masking with 07777 drops the file-type bits, so only the permission bits are compared with
  // 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u) << "for its owner only";
  // A file is not a folder.
  std::string file = dir.Write("f.txt", "x");
  EXPECT_FALSE(plat::DirectoryExists(file));
}

TEST(Files, FlushNeedsAnExistingFile) {
  testsupport::TempDir dir;
  std::string file = dir.Write("sub/f.qnv", "data");
  EXPECT_TRUE(plat::FlushFileToDisk(file));
  EXPECT_FALSE(plat::FlushFileToDisk(dir / "missing.qnv"));
  // An empty path fails the same way a missing file does.
  EXPECT_FALSE(plat::FlushFileToDisk(""));
}

}  // namespace
