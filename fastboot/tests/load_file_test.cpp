/*
 * Tests load_file and ReadWhole. load_file must refuse a missing path, an empty file and a 4 GiB
 * file, each with one error line, and must load a small file silently. ReadWhole gets an injected
 * read function that fails large reads. This shows that an out-of-resources error leads to block
 * reads, that other errors do not, and that a failing block fails the whole read.
 */
#include "fastboot/load_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fastboot/log.h"
#include "fastboot/tests/recorder.h"
#include "testing/support/tempdir.h"

namespace {

using quarrintest::LogLine;
using quarrintest::Lines;

TEST(QuarrinLoadFile, RefusesWhatCannotBeAnImage) {
  testsupport::TempDir dir;
  std::string empty = dir.Write("empty.img", "");
  std::string huge = dir / "huge.img";
  int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // Truncating an empty file to 0x100000000 bytes gives a 4294967296-byte size, the number in the
  // expected message, without writing data.
  ASSERT_EQ(::ftruncate(fd, 0x100000000LL), 0);  // 4 GiB, sparse
  ::close(fd);
  struct Case {
    std::string path;
    LogLine line;
  } cases[] = {
      {"", {0, "load_file: file open failed (rc=2)\n"}},
      {dir / "missing.img", {0, "load_file: file open failed (rc=2)\n"}},
      {empty, {0, "load_file: file empty or negative size 0\n"}},
      {huge, {0, "load_file: file too large 4294967296\n"}},
  };
  // load_file reports through the log function set here, so its lines reach the recorder.
  quarrin::SetLogFunction(quarrintest::Record);
  for (const Case& c : cases) {
    Lines().clear();
    quarrin::LoadedFile f = quarrin::load_file(c.path.c_str());
    // Each refusal returns null data and exactly one error line.
    EXPECT_EQ(f.data, nullptr) << c.path;
    EXPECT_EQ(Lines(), std::vector<LogLine>{c.line}) << c.path;
  }

  Lines().clear();
  std::string good = dir.Write("boot.img", "ANDROID!");
  quarrin::LoadedFile f = quarrin::load_file(good.c_str());
  ASSERT_NE(f.data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.data.get()), f.size), "ANDROID!");
  // A successful load logs nothing.
  EXPECT_TRUE(Lines().empty());
}

// A read too large for the system's resources is done again in blocks (small
// ones here, to keep the file small).
int g_failOver;      // a read larger than this fails with g_error
// These globals configure and record FakeRead; each case resets them before calling ReadWhole.
int g_error;
int g_failBlockNo;   // this block read (1-based) fails; 0: none
int g_blocks;
std::vector<std::size_t> g_reads;

// Each call records its byte count; a count above g_failOver fails with g_error, and only reads
// passing that check count towards g_failBlockNo.
std::size_t FakeRead(void* buffer, std::size_t size, std::size_t count, std::FILE* file) {
  std::size_t n = size * count;
  g_reads.push_back(n);
  if (n > static_cast<std::size_t>(g_failOver)) {
    errno = g_error;
    return 0;
  }
  if (++g_blocks == g_failBlockNo) {
    errno = EIO;
    return 0;
  }
  return std::fread(buffer, size, count, file);
}

TEST(QuarrinLoadFile, ReadsInBlocksWhenOneReadIsTooLarge) {
  testsupport::TempDir dir;
  const std::size_t block = 4096;
  // 9426 bytes, so the block reads are 4096, 4096 and 1234.
  const std::size_t size = 2 * block + 1234;
  std::string bytes(size, '\0');
  // Bytes that vary by position, so a block stored at the wrong offset fails the memcmp.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  std::string path = dir.Write("system.img", bytes);
  struct Case {
    const char* what;
    int error;
    int failBlock;
    bool ok;
    std::vector<std::size_t> reads;
  } cases[] = {
      {"out of resources: blocks", ENOMEM, 0, true, {size, block, block, 1234}},
      {"another error: no second try", EIO, 0, false, {size}},
      {"a failing block", ENOMEM, 2, false, {size, block, block}},
  };
  for (const Case& c : cases) {
    // With the threshold at one block, the whole-file read of 9426 bytes fails while each block
    // read passes.
    g_failOver = static_cast<int>(block);
    g_error = c.error;
    g_failBlockNo = c.failBlock;
    g_blocks = 0;
    g_reads.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::uint8_t> buffer(size);
    EXPECT_EQ(quarrin::ReadWhole(f, buffer.data(), size, FakeRead, block), c.ok) << c.what;
    std::fclose(f);
    EXPECT_EQ(g_reads, c.reads) << c.what;
    if (c.ok) {
      EXPECT_EQ(std::memcmp(buffer.data(), bytes.data(), size), 0) << c.what;
    }
  }
}

}  // namespace
