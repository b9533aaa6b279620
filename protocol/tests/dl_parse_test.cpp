#include "protocol/dl_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/tests/byte_builder.h"

namespace ferrel {
namespace {

using ferrel_test::B;
using ferrel_test::Bytes;

// Parsers take the reply with its two CRC bytes; they do not check them.
Bytes WithCrc(const Bytes& body) { return B().raw(body).u8(0xC1).u8(0xC2); }

ReplyReader Reader(const Bytes& reply) { return ReplyReader(reply.data(), reply.size()); }

TEST(ParseFlashInfo, FullAndShortFormsAndTheLimits) {
  const Bytes full = WithCrc(B().u8(0x92).u8(5).str("NANDX").u8(0x2C).le16(2)
                                 .fill(8, 0xA1).fill(8, 0xA2)
                                 .le32(1).le32(2).le32(0x20000).le32(4));
  FLASH_INFO_TYPE info;
  std::memset(&info, 0xEE, sizeof info);
  ASSERT_EQ(ParseFlashInfo(Reader(full), info), DL_RET_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.name)), "NANDX");
  EXPECT_EQ(info.kind, 0x2Cu);
  EXPECT_EQ(info.entryCount, 2);
  EXPECT_EQ(info.entries[0][0], 0xA1);
  EXPECT_EQ(info.entries[1][7], 0xA2);
  EXPECT_EQ(info.entries[2][0], 0);
  EXPECT_EQ(info.words[0], 1u);
  EXPECT_EQ(info.words[2], 0x20000u);
  EXPECT_EQ(info.words[3], 4u);

  // A full reply without its CRC: name, kind 0x2C, count entries whose bytes
  // are each the entry's number, the words 1, 2, 0x20000, 4; and its record.
  auto fullBody = [](const std::string& name, unsigned count) {
    B b;
    b.u8(0x92).u8(static_cast<unsigned>(name.size())).str(name).u8(0x2C).le16(count);
    for (unsigned i = 0; i < count; ++i) b.fill(8, static_cast<std::uint8_t>(i + 1));
    return Bytes(b.le32(1).le32(2).le32(0x20000).le32(4));
  };
  auto fullRecord = [](const std::string& name, unsigned count) {
    FLASH_INFO_TYPE r{};
    std::memcpy(r.name, name.data(), name.size());
    r.kind = 0x2C;
    r.entryCount = static_cast<WORD>(count);
    for (unsigned i = 0; i < count; ++i) std::memset(r.entries[i], static_cast<int>(i + 1), 8);
    r.words[0] = 1;
    r.words[1] = 2;
    r.words[2] = 0x20000;
    r.words[3] = 4;
    return r;
  };
  auto blockSizeOnly = [](DWORD blockSize) {
    FLASH_INFO_TYPE r{};
    r.words[2] = blockSize;
    return r;
  };
  struct Case {
    const char* name;
    Bytes reply;
    DL_RET_E_TYPE result;
    FLASH_INFO_TYPE expected;
  } cases[] = {
      // Name and block size only: the block size alone is filled.
      {"short form", WithCrc(B().u8(0x92).u8(3).str("NOR").le32(0x10000)), DL_RET_SUCCESS, blockSizeOnly(0x10000)},
      {"neither form", WithCrc(B().u8(0x92).u8(3).str("NOR").u8(1)), DL_RET_BAD_REPLY, blockSizeOnly(0)},
      {"name of 129", WithCrc(B().u8(0x92).u8(129).fill(129, 'n').fill(40, 0)), DL_RET_BAD_ARG, blockSizeOnly(0)},
      {"33 entries", WithCrc(B().u8(0x92).u8(1).str("N").u8(0).le16(33).fill(33 * 8 + 16, 0)), DL_RET_BAD_ARG,
       blockSizeOnly(0)},
      {"32 entries", WithCrc(fullBody("N", 32)), DL_RET_SUCCESS, fullRecord("N", 32)},
      // L + 8 * count + 22 bytes, one CRC byte short of the whole reply.
      {"full form at its least length", B().raw(fullBody("NANDX", 2)).u8(0xC1), DL_RET_SUCCESS,
       fullRecord("NANDX", 2)},
  };
  for (const auto& c : cases) {
    std::memset(&info, 0xEE, sizeof info);
    EXPECT_EQ(ParseFlashInfo(Reader(c.reply), info), c.result) << c.name;
    EXPECT_EQ(std::memcmp(&info, &c.expected, sizeof info), 0) << c.name;
  }

  // A name of 128 bytes fills the field without a terminator.
  const Bytes longName = WithCrc(B().u8(0x92).u8(128).fill(128, 'x').u8(1).le16(0).fill(16, 0));
  ASSERT_EQ(ParseFlashInfo(Reader(longName), info), DL_RET_SUCCESS);
  EXPECT_EQ(info.name[127], 'x');
  EXPECT_EQ(info.kind, 1u);
}

// A file version reply: 'V', E, the size word E - 4, three values, the string
// records, the three trailing values.
Bytes FileVersionReply(const Bytes& records, std::uint32_t sizeAdjust = 0, std::uint32_t endOverride = 0) {
  const std::uint32_t end = endOverride ? endOverride : static_cast<std::uint32_t>(21 + records.size());
  return WithCrc(B().u8('V').be32(end).le32(21 + static_cast<std::uint32_t>(records.size()) - 4 + sizeAdjust)
                     .le32(11).le32(22).le32(33).raw(records).le16(7).le16(8).le16(9));
}

TEST(ParseFileVersion, StoresTheTextsAndChecksEveryOffset) {
  const Bytes records = B().le16(1).le16(5).str("V1.02")
                            .le16(7).le16(2).str("??")        // an unknown type is skipped
                            .le16(3).le16(9).str(std::string("a\0b\0c\0d\0e", 9))  // 9 bytes: 4 UTF-16 units
                            .le16(2).le16(0)                  // empty: stores nothing
                            .le16(1).le16(4).str("V2.0")      // replaces the first type-1 text
                            .le16(0).le16(0);                 // the end of the list before E
  file_versioninfo_s_type info;
  ASSERT_TRUE(ParseFileVersion(Reader(FileVersionReply(records)), info));
  EXPECT_EQ(info.size, 21 + records.size() - 4);
  EXPECT_EQ(info.value[1], 22u);
  EXPECT_EQ(info.trailer[2], 9);
  EXPECT_EQ(info.string[0].type, 1);
  EXPECT_EQ(info.string[0].length, 4);
  EXPECT_STREQ(info.string[0].text, "V2.0");
  EXPECT_EQ(info.string[2].length, 4);
  EXPECT_EQ(std::memcmp(info.string[2].text, "a\0b\0c\0d\0", 8), 0);
  EXPECT_EQ(info.string[1].text, nullptr);
  EXPECT_EQ(info.string[5].text, nullptr);

  struct Case {
    const char* name;
    Bytes reply;
  } bad[] = {
      {"size word not E - 4", FileVersionReply(records, 1)},
      {"E past the reply", FileVersionReply(records, 3, 21 + static_cast<std::uint32_t>(records.size()) + 3)},
      // The size word agrees with E, but the trailing values would take the CRC's first byte.
      {"trailing values into the CRC",
       FileVersionReply(records, 1, 21 + static_cast<std::uint32_t>(records.size()) + 1)},
      {"E at the top of the 32-bit range", FileVersionReply(records, 0, 0xFFFFFFFE)},
      {"record past E", FileVersionReply(B().le16(1).le16(40).str("short"))},
      {"record head past E", FileVersionReply(B().le16(1).u8(5))},
      {"reply of one byte", Bytes{'V'}},
  };
  for (const auto& c : bad) {
    // Every failure leaves the record empty, the earlier texts released.
    EXPECT_FALSE(ParseFileVersion(Reader(c.reply), info)) << c.name;
    for (const auto& s : info.string) EXPECT_EQ(s.text, nullptr) << c.name;
    EXPECT_EQ(info.size, 0u) << c.name;
  }
}

// A hello reply: code, magic, versions, block size, base address, flash id,
// window, sector count and sizes, then whatever follows.
Bytes HelloReply(unsigned sectors, std::size_t sizesGiven, std::size_t extra) {
  B b;
  b.u8(0x02).str("QCOM fast download protocol host").u8(3).u8(2).le32(0x400).u8(0x11).u8(0x22).u8(0x33).u8(0x44)
      .u8(4).str("NAND").be16(0x0102).le16(sectors);
  for (std::size_t i = 0; i < sizesGiven; ++i) b.le32(0x1000 + static_cast<std::uint32_t>(i));
  b.fill(extra, 0x5A);
  return WithCrc(b);
}

TEST(ParseHello, FillsTheRecordWithinItsLimits) {
  auto params = std::make_unique<PARAMS_S_ML_TYPE>();
  std::memset(params.get(), 0, sizeof *params);
  ASSERT_EQ(ParseHello(Reader(HelloReply(2, 2, 3)), *params), DL_RET_SUCCESS);
  EXPECT_EQ(params->head[0], 0x02);
  EXPECT_EQ(params->head[35], 0x00);
  EXPECT_EQ(params->head[36], 0x04);
  // The base address is held byte-reversed.
  EXPECT_EQ(params->head[39], 0x44);
  EXPECT_EQ(params->head[42], 0x11);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(params->flashId)), "NAND");
  EXPECT_EQ(params->windowSize, 0x0102);
  EXPECT_EQ(params->sectorCount, 2);
  EXPECT_EQ(params->sectorSizes[1], 0x1001u);
  EXPECT_EQ(params->tail[0], 0x5A);
  EXPECT_EQ(params->tail[3], 0xC1);  // the CRC bytes belong to the tail
  EXPECT_EQ(params->tail[5], 0);

  // A tail longer than the record is cut at 1024 bytes.
  std::memset(params.get(), 0, sizeof *params);
  ASSERT_EQ(ParseHello(Reader(HelloReply(0, 0, 2000)), *params), DL_RET_SUCCESS);
  EXPECT_EQ(params->tail[1023], 0x5A);

  EXPECT_EQ(ParseHello(Reader(HelloReply(1025, 1025, 0)), *params), DL_RET_BAD_REPLY);
  EXPECT_EQ(ParseHello(Reader(HelloReply(4, 1, 0)), *params), DL_RET_BAD_REPLY);
}

}  // namespace
}  // namespace ferrel
