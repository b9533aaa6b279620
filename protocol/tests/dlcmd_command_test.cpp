// Every command once against the simulated phone: the request it sends, the
// reply it gets, its result and what it made of the reply.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "protocol/tests/byte_builder.h"
#include "protocol/tests/sim_phone.h"
#include "testing/phonesim/sim_crc.h"

namespace ferrel_test {
namespace {

// What the commands fill.
struct Out {
  // Zeroes the hello record so that bytes a reply leaves alone, such as the terminator after the
  // flash id, read as 0.
  Out() { std::memset(hello.get(), 0, sizeof *hello); }
  // The brace-initialised records start zeroed, so checks on fields a reply did not fill find 0.
  PARAMS_S_TYPE params{};
  BBINFO_S_TYPE bbinfo{};
  ICustomInfo soft{};
  FLASH_INFO_TYPE flash{};
  // No braces: its constructor zeroes it, and its destructor frees any texts a case stores.
  file_versioninfo_s_type fileVersion;
  // The streaming commands receive it as *o.hello.
  std::unique_ptr<PARAMS_S_ML_TYPE> hello = std::make_unique<PARAMS_S_ML_TYPE>();
  // Checks read a byte past the data to see nothing more was copied, e.g. buffer[4] stays 0 after
  // a 4-byte read.
  BYTE buffer[300] = {};
  // DLSWVerReq fills count with the text length; number takes DLRamRead's announced length or
  // DLGetBlockSize's result.
  BYTE count = 0;
  DWORD number = 0;
};

// One command exchange: run issues the command once, request is what the simulated phone must have
// seen, reply is what it answers, and result is run's expected return.
struct CommandCase {
  std::string name;
  std::function<DL_RET_E_TYPE(CDLCmd&, Out&)> run;
  Bytes request;             // as the phone received it, without the CRC
  // Each case below gives one payload.
  std::vector<Bytes> reply;  // payloads the phone answers with
  DL_RET_E_TYPE result;
  // Null when only the result and request are checked.
  std::function<void(const Out&)> check;
};

// Lets gtest print a failing parameter by its name instead of its bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// Every CommandCase runs once through the single TEST_P below, each on a fresh fixture.
class CommandTest : public SimPhoneTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, SendsItsRequestAndReadsItsReply) {
  const CommandCase& c = GetParam();
  // The answers are queued before run, since the command sends and awaits its reply within that
  // call.
  Answer(c.reply);
  Out out;
  EXPECT_EQ(c.run(cmd, out), c.result);
  auto requests = Requests();
  // Exactly one request per case: a second command or a resend fails here.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], c.request);
  if (c.check) c.check(out);
}

// The ACK of the boot ROM and RAM loader; its CRC 0xD36A goes out as 6A D3.
const Bytes kAck = {0x02};
// Cases with a smaller length send only the first bytes: DLWrite32 with 2 sends 01 02.
const BYTE kData4[] = {0x01, 0x02, 0x03, 0x04};
// 32 characters: str() takes them without the terminator.
const char kMagic[] = "QCOM fast download protocol host";

// Puts i in the two low bytes under the top byte 0xA0: Word(3) is 0xA0000303 and Word(17) is
// 0xA0001111, so the 18 words differ and a swapped byte order shows.
DWORD Word(int i) { return 0xA0000000u | static_cast<DWORD>(i << 8) | static_cast<DWORD>(i); }

// The 18 words DLGetBBinfo must read back and DLRamSetBBinfo must send.
BBINFO_S_TYPE Words() {
  BBINFO_S_TYPE info;
  for (int i = 0; i < 18; ++i) info.word[i] = Word(i);
  return info;
}

// Code 0x40 and the first words big-endian: 18 words make 73 bytes, 75 with the CRC.
Bytes BBInfoReply(int words) {
  B b;
  b.u8(0x40);
  for (int i = 0; i < words; ++i) b.be32(Word(i));
  return b;
}

// Code 0x8F, the byte count 72 (18 words of 4), the first 16 words big-endian, the last two
// little-endian.
Bytes SetBBInfoRequest() {
  B b;
  b.u8(0x8F).be32(72);
  for (int i = 0; i < 16; ++i) b.be32(Word(i));
  return b.le32(Word(16)).le32(Word(17));
}

// E counts the 21 bytes before the records ('V', E, the size word, three values) plus the records:
// 14 here, so E is 35 and the size word 31.
Bytes FileVersionReply() {
  Bytes records = B().le16(1).le16(6).str("AB1.00").le16(0).le16(0);
  std::uint32_t end = 21 + static_cast<std::uint32_t>(records.size());
  // The values 1, 2, 3 and trailing 4, 5, 6 are what the ReadFileVersionInfo case checks.
  return B().u8('V').be32(end).le32(end - 4).le32(1).le32(2).le32(3).raw(records).le16(4).le16(5).le16(6);
}

// The phone's hello: magic ending in "targ", versions 3 and 2, block size 0x400, base address
// 0x80000000 big-endian, flash id "NAND", window 8, one sector of 0x20000.
Bytes HelloReply() {
  return B().u8(0x02).str("QCOM fast download protocol targ").u8(3).u8(2).le32(0x400).be32(0x80000000)
      .u8(4).str("NAND").be16(8).le16(1).le32(0x20000);
}

// Stops at the first zero byte; the zeroed Out buffers supply one after the data.
std::string Text(const BYTE* bytes) { return reinterpret_cast<const char*>(bytes); }

// A reply's CRC as the phone puts it on the wire, low byte first.
Bytes CrcOf(const Bytes& payload) {
  // Uses the simulator's CRC function rather than CalcCRC16, so the expected bytes come from the
  // phone's side.
  std::uint16_t crc = phonesim::FrameCheck(payload.data(), payload.size());
  return {static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)};
}

using R = DL_RET_E_TYPE;

std::vector<CommandCase> BootRomCases() {
  // DLWrite keeps 20 address bits, 0x12345678 going out as 04 56 78; DLErase sends 0x0ABCDE of
  // 0xFF0ABCDE as 0A BC DE and the low 24 bits of its length, 23 45 67. Replies other than the
  // ACK: 0x11 gives DL_RET_ALTERNATIVE for DLNop, 0x0D refuses ReadSoftVer, and the NAND init
  // commands expect their own code back.
  return {
      {"DLWrite_20bit_address", [](CDLCmd& c, Out&) { return c.DLWrite(0x12345678, 4, kData4); },
       B().u8(0x01).u8(0x04).be16(0x5678).be16(4).raw({1, 2, 3, 4}), {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLErase", [](CDLCmd& c, Out&) { return c.DLErase(0xFF0ABCDE, 0x01234567); },
       B().u8(0x04).u8(0x0A).be16(0xBCDE).u8(0x23).be16(0x4567), {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLRamGo", [](CDLCmd& c, Out&) { return c.DLRamGo(0x0080, 0x1234); },
       B().u8(0x05).be16(0x0080).be16(0x1234), {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLNop", [](CDLCmd& c, Out&) { return c.DLNop(); }, {0x06}, {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLNop_alternative", [](CDLCmd& c, Out&) { return c.DLNop(); }, {0x06}, {{0x11}}, DL_RET_ALTERNATIVE, nullptr},
      {"DLParamsReq", [](CDLCmd& c, Out& o) { return c.DLParamsReq(o.params); }, {0x07},
       {B().u8(0x08).u8(1).u8(2).be16(0x1000).u8(0x2A).u8(5).u8(6)}, DL_RET_SUCCESS,
       [](const Out& o) {
         // The reply 08 01 02 10 00 2A 05 06 carries the versions, the maximum write size
         // big-endian, chip code and two extra bytes; five bytes after the code are too few.
         EXPECT_EQ(o.params.version, 1);
         EXPECT_EQ(o.params.compatibleVersion, 2);
         EXPECT_EQ(o.params.maxWriteSize, 0x1000);
         EXPECT_EQ(o.params.chipCode, 0x2A);
         EXPECT_EQ(o.params.extra[1], 6);
       }},
      {"DLParamsReq_short", [](CDLCmd& c, Out& o) { return c.DLParamsReq(o.params); }, {0x07},
       {{0x08, 1, 2, 3, 4, 5}}, DL_RET_BAD_REPLY, nullptr},
      {"DLReset", [](CDLCmd& c, Out&) { return c.DLReset(); }, {0x0A}, {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLSWVerReq", [](CDLCmd& c, Out& o) { return c.DLSWVerReq(o.count, o.buffer); }, {0x0C},
       {B().u8(0x0D).u8(3).str("abc")}, DL_RET_SUCCESS,
       [](const Out& o) {
         // The count 3 says how many text bytes follow; when it exceeds what the reply holds,
         // buffer stays untouched.
         EXPECT_EQ(o.count, 3);
         EXPECT_EQ(Text(o.buffer), "abc");
       }},
      {"DLSWVerReq_count_past_reply", [](CDLCmd& c, Out& o) { return c.DLSWVerReq(o.count, o.buffer); }, {0x0C},
       {B().u8(0x0D).u8(5).str("ab")}, DL_RET_BAD_REPLY, [](const Out& o) { EXPECT_EQ(o.buffer[0], 0); }},
      {"DLWrite32", [](CDLCmd& c, Out&) { return c.DLWrite32(0x12345678, 2, kData4); },
       B().u8(0x0F).be32(0x12345678).be16(2).raw({1, 2}), {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLGetBBinfo", [](CDLCmd& c, Out& o) { return c.DLGetBBinfo(o.bbinfo); }, {0x40}, {BBInfoReply(18)},
       DL_RET_SUCCESS,
       [](const Out& o) {
         // Each word reads back as BBInfoReply sent it big-endian.
         for (int i = 0; i < 18; ++i) EXPECT_EQ(o.bbinfo.word[i], Word(i)) << i;
       }},
      // 73 bytes with the CRC: one short of what the record needs.
      {"DLGetBBinfo_short", [](CDLCmd& c, Out& o) { return c.DLGetBBinfo(o.bbinfo); }, {0x40},
       {B().raw(BBInfoReply(17)).fill(2, 0)}, DL_RET_BAD_REPLY, nullptr},
      {"DLNandAppInit", [](CDLCmd& c, Out&) { return c.DLNandAppInit(); }, {0x41}, {{0x41}}, DL_RET_SUCCESS, nullptr},
      {"DLNandFin", [](CDLCmd& c, Out&) { return c.DLNandFin(); }, {0x42}, {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLNandBootInit", [](CDLCmd& c, Out&) { return c.DLNandBootInit(); }, {0x43}, {{0x43}}, DL_RET_SUCCESS, nullptr},
      {"DLNandModuleInit", [](CDLCmd& c, Out&) { return c.DLNandModuleInit(); }, {0x44}, {{0x44}}, DL_RET_SUCCESS,
       nullptr},
      {"DLVerifyVersion", [](CDLCmd& c, Out&) { return c.DLVerifyVersion(0x0102); }, {0x51, 0x02, 0x01}, {kAck},
       DL_RET_SUCCESS, nullptr},
      {"ReadSoftVer", [](CDLCmd& c, Out& o) { return c.ReadSoftVer(o.soft); }, {0x52},
       {B().u8(0x52).str("0123456789ABCDEF")}, DL_RET_SUCCESS,
       [](const Out& o) { EXPECT_EQ(std::string(reinterpret_cast<const char*>(o.soft.data), 16), "0123456789ABCDEF"); }},
      {"ReadSoftVer_refused", [](CDLCmd& c, Out& o) { return c.ReadSoftVer(o.soft); }, {0x52}, {{0x0D}},
       DL_RET_REFUSED, nullptr},
      {"ReadFileVersionInfo", [](CDLCmd& c, Out& o) { return c.ReadFileVersionInfo(o.fileVersion); }, {0x55},
       {FileVersionReply()}, DL_RET_SUCCESS,
       [](const Out& o) {
         // The type-1 text comes back terminated; value[2] and trailer[0] are the 3 and 4 of
         // FileVersionReply.
         EXPECT_STREQ(o.fileVersion.string[0].text, "AB1.00");
         EXPECT_EQ(o.fileVersion.value[2], 3u);
         EXPECT_EQ(o.fileVersion.trailer[0], 4);
       }},
      {"ReadFileVersionInfo_bad", [](CDLCmd& c, Out& o) { return c.ReadFileVersionInfo(o.fileVersion); }, {0x55},
       {B().u8('V').be32(0xFFFFFFF0).le32(0)}, DL_RET_BAD_REPLY, nullptr},
  };
}

std::vector<CommandCase> RamLoaderCases() {
  // DLRamRead's reply is 0x80, status 0x02, a big-endian length and the data; the cases vary each
  // in turn.
  return {
      {"DLRamRead", [](CDLCmd& c, Out& o) { return c.DLRamRead(0x100, 4, o.buffer, o.number); },
       B().u8(0x80).be32(0x100).be32(4), {B().u8(0x80).u8(0x02).be32(4).raw({0xDE, 0xAD, 0xBE, 0xEF})},
       DL_RET_SUCCESS,
       [](const Out& o) {
         // number is the announced length 4, and only those 4 bytes reach buffer.
         EXPECT_EQ(o.number, 4u);
         EXPECT_EQ(Bytes(o.buffer, o.buffer + 5), (Bytes{0xDE, 0xAD, 0xBE, 0xEF, 0}));
       }},
      // A read length over the request, or past what the reply carries.
      {"DLRamRead_longer_than_asked", [](CDLCmd& c, Out& o) { return c.DLRamRead(0x100, 2, o.buffer, o.number); },
       B().u8(0x80).be32(0x100).be32(2), {B().u8(0x80).u8(0x02).be32(4).raw({1, 2, 3, 4})}, DL_RET_BAD_REPLY,
       [](const Out& o) { EXPECT_EQ(o.buffer[0], 0); }},
      {"DLRamRead_past_reply", [](CDLCmd& c, Out& o) { return c.DLRamRead(0x100, 200, o.buffer, o.number); },
       B().u8(0x80).be32(0x100).be32(200), {B().u8(0x80).u8(0x02).be32(100).raw({1, 2, 3, 4})}, DL_RET_BAD_REPLY,
       nullptr},
      // The announced length fits the request, but its data would run into the CRC.
      {"DLRamRead_into_crc", [](CDLCmd& c, Out& o) { return c.DLRamRead(0x100, 4, o.buffer, o.number); },
       B().u8(0x80).be32(0x100).be32(4), {B().u8(0x80).u8(0x02).be32(4).raw({1, 2})}, DL_RET_BAD_REPLY,
       [](const Out& o) {
         // A failed read reports 0 and copies nothing, though two data bytes were there.
         EXPECT_EQ(o.number, 0u);
         EXPECT_EQ(o.buffer[0], 0);
       }},
      // Only 0x80 with 0x02 in byte 1 answers the read.
      {"DLRamRead_status_not_ack", [](CDLCmd& c, Out& o) { return c.DLRamRead(0, 1, o.buffer, o.number); },
       B().u8(0x80).be32(0).be32(1), {B().u8(0x80).u8(0x03)}, DL_RET_IO_FAIL, nullptr},
      {"DLRamWrite", [](CDLCmd& c, Out&) { return c.DLRamWrite(0x20000, 3, kData4); },
       B().u8(0x81).be32(0x20000).be32(3).raw({1, 2, 3}), {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLQueryPartitionInfo", [](CDLCmd& c, Out& o) { return c.DLQueryPartitionInfo(o.buffer, 8); }, {0x81},
       {{0x82, 1, 2, 3}}, DL_RET_SUCCESS,
       [](const Out& o) {
         // DLQueryPartitionInfo copies the reply after its code, CRC included, up to the given
         // size: 3 bytes and the 2 CRC bytes fit in 8, while size 2 keeps 01 02.
         Bytes crc = CrcOf({0x82, 1, 2, 3});
         EXPECT_EQ(Bytes(o.buffer, o.buffer + 6), (Bytes{1, 2, 3, crc[0], crc[1], 0}));
       }},
      {"DLQueryPartitionInfo_cut", [](CDLCmd& c, Out& o) { return c.DLQueryPartitionInfo(o.buffer, 2); }, {0x81},
       {{0x82, 1, 2, 3}}, DL_RET_SUCCESS,
       [](const Out& o) { EXPECT_EQ(Bytes(o.buffer, o.buffer + 3), (Bytes{1, 2, 0})); }},
      {"DLRamErase", [](CDLCmd& c, Out&) { return c.DLRamErase(0x10000, 0x20000); },
       B().u8(0x84).be32(0x10000).be32(0x20000), {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLRamNop", [](CDLCmd& c, Out&) { return c.DLRamNop(); }, {0x86}, {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLRamReset", [](CDLCmd& c, Out&) { return c.DLRamReset(); }, {0x8A}, {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLRamWrite32", [](CDLCmd& c, Out&) { return c.DLRamWrite32(0x01000000, 2, kData4); },
       B().u8(0x8F).be32(0x01000000).be16(2).raw({1, 2}), {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLRamSetBBinfo", [](CDLCmd& c, Out&) { return c.DLRamSetBBinfo(Words()); }, SetBBInfoRequest(), {kAck},
       DL_RET_SUCCESS, nullptr},
      {"DLRamWriteChecksum", [](CDLCmd& c, Out&) { return c.DLRamWriteChecksum(0x1234, 0xABCDEF01); },
       B().u8(0x90).be32(0x1234).be32(0xABCDEF01), {kAck}, DL_RET_SUCCESS, nullptr},
      {"DLGetFlashInfo", [](CDLCmd& c, Out& o) { return c.DLGetFlashInfo(o.flash); }, {0x91},
       {B().u8(0x92).u8(4).str("NORF").u8(5).le16(1).fill(8, 0xE1).le32(0x11).le32(0x22).le32(0x10000).le32(0x44)},
       DL_RET_SUCCESS,
       [](const Out& o) {
         // Reply 0x92, name length 4, "NORF", kind 5, one 8-byte entry, then four little-endian
         // words; words[2] is where the short form's block size lands, 0x10000 here.
         EXPECT_EQ(Text(o.flash.name), "NORF");
         EXPECT_EQ(o.flash.kind, 5u);
         EXPECT_EQ(o.flash.entryCount, 1);
         EXPECT_EQ(o.flash.entries[0][7], 0xE1);
         EXPECT_EQ(o.flash.words[2], 0x10000u);
       }},
      {"DLGetFlashInfo_name_too_long", [](CDLCmd& c, Out& o) { return c.DLGetFlashInfo(o.flash); }, {0x91},
       {B().u8(0x92).u8(129).fill(140, 'n')}, DL_RET_BAD_ARG, [](const Out& o) { EXPECT_EQ(o.flash.name[0], 0); }},
      {"DLGetBlockSize", [](CDLCmd& c, Out& o) { return c.DLGetBlockSize(o.number); }, {0x91},
       {B().u8(0x92).u8(3).str("abc").le32(0x20000)}, DL_RET_SUCCESS,
       [](const Out& o) { EXPECT_EQ(o.number, 0x20000u); }},
      // L + 6 bytes are needed with the CRC; this reply has L + 5.
      {"DLGetBlockSize_short", [](CDLCmd& c, Out& o) { return c.DLGetBlockSize(o.number); }, {0x91},
       {B().u8(0x92).u8(3).str("abc")}, DL_RET_CRC_FAIL, nullptr},
      {"DLRamRebEFS", [](CDLCmd& c, Out&) { return c.DLRamRebEFS(1280, 0); }, B().u8(0x93).be32(1280).be32(0),
       {kAck}, DL_RET_SUCCESS, nullptr},
  };
}

// Each reply code is its request code plus one; multi-byte fields go little-endian except
// MLDLRead's big-endian address and length.
std::vector<CommandCase> StreamingCases() {
  // Status maps differ: MLDLPartTbl takes 0 and 4 as success, 1 as alternative, 2 as an I/O
  // failure and 3 as a bad reply; MLDLOpenMulti with a header takes 0 and 1 as success, 2 as an
  // I/O failure and 4 as a CRC failure. MLDLEraseFlash leaves out a field given as 0xFFFFFFFF: no
  // address sends the code alone, even with a length.
  return {
      // The hello request is the code, 32 characters and the bytes 3, 3, 9.
      {"MLDLRamNop", [](CDLCmd& c, Out& o) { return c.MLDLRamNop(*o.hello); },
       B().u8(0x01).str(kMagic).u8(3).u8(3).u8(9), {HelloReply()}, DL_RET_SUCCESS,
       [](const Out& o) {
         EXPECT_EQ(o.hello->head[36], 0x04);  // block size 0x400, as sent
         // The base address 80 00 00 00 is held byte-reversed in head[39] to head[42], so its 0x80
         // lands at head[42].
         EXPECT_EQ(o.hello->head[39], 0x00);
         EXPECT_EQ(o.hello->head[42], 0x80);
         EXPECT_EQ(Text(o.hello->flashId), "NAND");
         // The window comes big-endian (be16), the sector count little-endian.
         EXPECT_EQ(o.hello->windowSize, 8);
         EXPECT_EQ(o.hello->sectorCount, 1);
         EXPECT_EQ(o.hello->sectorSizes[0], 0x20000u);
       }},
      {"MLDLRead", [](CDLCmd& c, Out& o) { return c.MLDLRead(0x1000, 4, o.buffer); },
       B().u8(0x03).be32(0x1000).be16(4), {B().u8(0x04).be32(0x1000).raw({9, 8, 7, 6})}, DL_RET_SUCCESS,
       [](const Out& o) { EXPECT_EQ(Bytes(o.buffer, o.buffer + 5), (Bytes{9, 8, 7, 6, 0})); }},
      // A reply with fewer data than asked for: only those are copied.
      {"MLDLRead_short", [](CDLCmd& c, Out& o) { return c.MLDLRead(0x1000, 8, o.buffer); },
       B().u8(0x03).be32(0x1000).be16(8), {B().u8(0x04).be32(0x1000).raw({9, 8})}, DL_RET_BAD_REPLY,
       [](const Out& o) { EXPECT_EQ(Bytes(o.buffer, o.buffer + 3), (Bytes{9, 8, 0})); }},
      {"MLDLStreamWrite", [](CDLCmd& c, Out&) { return c.MLDLStreamWrite(0x200, 3, kData4); },
       B().u8(0x07).le32(0x200).raw({1, 2, 3}), {{0x08}}, DL_RET_SUCCESS, nullptr},
      {"MLDLRamReset", [](CDLCmd& c, Out&) { return c.MLDLRamReset(); }, {0x0B}, {{0x0C}}, DL_RET_SUCCESS, nullptr},
      {"MLDLClose", [](CDLCmd& c, Out&) { return c.MLDLClose(); }, {0x15}, {{0x16}}, DL_RET_SUCCESS, nullptr},
      {"MLDLSecMode", [](CDLCmd& c, Out&) { return c.MLDLSecMode(1); }, {0x17, 0x01}, {{0x18}}, DL_RET_SUCCESS,
       nullptr},
      {"MLDLPartTbl", [](CDLCmd& c, Out&) { return c.MLDLPartTbl(3, 1, kData4); }, {0x19, 0x01, 1, 2, 3},
       {{0x1A, 0x00}}, DL_RET_SUCCESS, nullptr},
      {"MLDLPartTbl_status1", [](CDLCmd& c, Out&) { return c.MLDLPartTbl(1, 0, kData4); }, {0x19, 0x00, 1},
       {{0x1A, 0x01}}, DL_RET_ALTERNATIVE, nullptr},
      {"MLDLPartTbl_status2", [](CDLCmd& c, Out&) { return c.MLDLPartTbl(1, 0, kData4); }, {0x19, 0x00, 1},
       {{0x1A, 0x02}}, DL_RET_IO_FAIL, nullptr},
      {"MLDLPartTbl_status3", [](CDLCmd& c, Out&) { return c.MLDLPartTbl(1, 0, kData4); }, {0x19, 0x00, 1},
       {{0x1A, 0x03}}, DL_RET_BAD_REPLY, nullptr},
      {"MLDLPartTbl_status4", [](CDLCmd& c, Out&) { return c.MLDLPartTbl(1, 0, kData4); }, {0x19, 0x00, 1},
       {{0x1A, 0x04}}, DL_RET_SUCCESS, nullptr},
      {"MLDLOpenMulti_type", [](CDLCmd& c, Out&) { return c.MLDLOpenMulti(BYTE{5}); }, {0x1B, 0x05}, {{0x1C, 0x03}},
       DL_RET_SUCCESS, nullptr},
      {"MLDLOpenMulti_header", [](CDLCmd& c, Out&) { return c.MLDLOpenMulti(0x0E, kData4, 2); },
       {0x1B, 0x0E, 1, 2}, {{0x1C, 0x00}}, DL_RET_SUCCESS, nullptr},
      {"MLDLOpenMulti_header_status1", [](CDLCmd& c, Out&) { return c.MLDLOpenMulti(0x0E, kData4, 0); },
       {0x1B, 0x0E}, {{0x1C, 0x01}}, DL_RET_SUCCESS, nullptr},
      {"MLDLOpenMulti_header_status2", [](CDLCmd& c, Out&) { return c.MLDLOpenMulti(0x0E, kData4, 0); },
       {0x1B, 0x0E}, {{0x1C, 0x02}}, DL_RET_IO_FAIL, nullptr},
      {"MLDLOpenMulti_header_status4", [](CDLCmd& c, Out&) { return c.MLDLOpenMulti(0x0E, kData4, 0); },
       {0x1B, 0x0E}, {{0x1C, 0x04}}, DL_RET_CRC_FAIL, nullptr},
      {"MLDLOpenMulti_partitions", [](CDLCmd& c, Out&) { return c.MLDLOpenMulti(DWORD{0x10}, DWORD{0x20}); },
       B().u8(0x1B).u8(0x82).le32(0x10).le32(0x20), {{0x1C, 0x03}}, DL_RET_BAD_REPLY, nullptr},
      {"MLDLEraseFlash", [](CDLCmd& c, Out&) { return c.MLDLEraseFlash(0x100, 0x200); },
       B().u8(0x1D).le32(0x100).le32(0x200), {{0x1E}}, DL_RET_SUCCESS, nullptr},
      {"MLDLEraseFlash_no_address", [](CDLCmd& c, Out&) { return c.MLDLEraseFlash(0xFFFFFFFF, 0x1000); }, {0x1D},
       {{0x1E}}, DL_RET_SUCCESS, nullptr},
      {"MLDLEraseFlash_no_length", [](CDLCmd& c, Out&) { return c.MLDLEraseFlash(0x100, 0xFFFFFFFF); },
       B().u8(0x1D).le32(0x100), {{0x1E}}, DL_RET_SUCCESS, nullptr},
      {"FormatPatition", [](CDLCmd& c, Out&) { return c.FormatPatition(); }, {0x1D}, {{0x1E}}, DL_RET_SUCCESS, nullptr},
      {"FormatFileSystem", [](CDLCmd& c, Out&) { return c.FormatFileSystem(); }, {0x1F}, {{0x20, 0x00}},
       DL_RET_SUCCESS, nullptr},
      // A non-zero status is no answer: the command waits on and runs out.
      {"FormatFileSystem_failed", [](CDLCmd& c, Out&) { return c.FormatFileSystem(); }, {0x1F}, {{0x20, 0x01}},
       DL_RET_IO_FAIL, nullptr},
  };
}

// Names each instance after its case, e.g.
// BootRom/CommandTest.SendsItsRequestAndReadsItsReply/DLNop; gtest takes only letters, digits and
// underscores, each name unique.
std::string CaseName(const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; }

// Three groups share the one test; the group only sets the name prefix.
INSTANTIATE_TEST_SUITE_P(BootRom, CommandTest, ::testing::ValuesIn(BootRomCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(RamLoader, CommandTest, ::testing::ValuesIn(RamLoaderCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Streaming, CommandTest, ::testing::ValuesIn(StreamingCases()), CaseName);

}  // namespace
}  // namespace ferrel_test
