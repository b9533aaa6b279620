/*
 * Checks the diag request builders byte for byte against their wire form, and the reply parsers
 * against crafted replies. The replies cover lengths that fall short, replies longer than their
 * record, a wrong item or subsystem, and the status byte that separates success from refusal.
 * Builders return a Request whose bytes and length Of turns into a vector. Parsers return a
 * DMSS_RET_E_TYPE and fill the record passed in.
 */
#include "diag/diag_packets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace halyon {
namespace {

using Bytes = std::vector<BYTE>;

// Copies the first length bytes of a request, so whole packets compare with EXPECT_EQ and print on
// failure.
Bytes Of(const Request& r) { return Bytes(r.bytes, r.bytes + r.length); }

TEST(DiagRequests, BytesOnTheWire) {
  NV_S_TYPE nv{};
  nv.item = 1943;
  nv.item_data[0] = 0xAB;
  nv.item_data[127] = 0xCD;
  nv.nv_stat = 0x1234;
  SPC_S_TYPE spc{0, {'7', '3', '9', '2', '1', '8'}};
  // The NV wire form is 133 bytes: the code, then the item low byte first (1943 = 0x0797 gives
  // 0x97, 0x07), then 128 data bytes at offsets 3 to 130, then the status low byte first at 131
  // and 132 (0x1234 gives 0x34, 0x12).
  Bytes nvWire(133, 0);
  nvWire[0] = 0x27;
  nvWire[1] = 0x97;
  nvWire[2] = 0x07;
  nvWire[3] = 0xAB;
  nvWire[130] = 0xCD;
  nvWire[131] = 0x34;
  nvWire[132] = 0x12;
  // Multi-byte arguments go out low byte first: 0x01020304 becomes 04 03 02 01, and 255 as a
  // 16-bit level becomes FF 00. The event report carries 1 for any nonzero argument, as 5 shows.
  // The subsystem requests put the command as a 16-bit value after 0x4B, 0xFA.
  const std::pair<Request, Bytes> cases[] = {
      {CodeOnly(DIAG_STATUS_F), {0x0C}},
      {LogMask(0x01020304), {0x0F, 0x04, 0x03, 0x02, 0x01}},
      {MessageLevel(255), {0x1F, 0xFF, 0x00}},
      {ModeChange(MODE_RESET_F), {0x29, 0x02, 0x00}},
      {Spc(spc), {0x41, '7', '3', '9', '2', '1', '8'}},
      {EventReport(5), {0x60, 0x01}},
      {EventReport(0), {0x60, 0x00}},
      {Subsystem(kSubsysIsoInfo), {0x4B, 0xFA, 0x01, 0x00}},
      {Subsystem(kSubsysFastboot), {0x4B, 0xFA, 0x02, 0x00}},
      {NvPacket(DIAG_NV_WRITE_F, nv), nvWire},
  };
  for (const auto& [request, wire] : cases) EXPECT_EQ(Of(request), wire);

  BYTE mask[26] = {};
  mask[25] = 9;
  BYTE out[40];
  // The extended mask packet is 0x5D, then the mask length as a 16-bit value, then the mask: 3 +
  // 26 = 29 bytes, so mask[25] lands at out[28]. A length of 38 needs 41 bytes, which does not fit
  // the 40-byte buffer and gives 0. A null mask of nonzero length gives 0, and an empty one gives
  // the 3-byte header alone.
  ASSERT_EQ(PackLogMaskEx(mask, 26, out, sizeof out), 29u);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x5D, 26, 0, 0}));
  EXPECT_EQ(out[28], 9);
  EXPECT_EQ(PackLogMaskEx(mask, 38, out, sizeof out), 0u);  // does not fit
  EXPECT_EQ(PackLogMaskEx(nullptr, 2, out, sizeof out), 0u);
  EXPECT_EQ(PackLogMaskEx(nullptr, 0, out, sizeof out), 3u);
}

// A reply longer than the record fills the record and nothing beyond it.
TEST(DiagReplies, CopiesStayInsideTheirRecords) {
  // Each record is followed by eight guard bytes preset to 0xEE, so any parser writing past its
  // record would change one; the 300-byte reply is longer than every record.
  Bytes longReply(300, 0x41);
  struct {
    VERSION_NUMBER_S_TYPE version;
    BYTE guard1[8];
    BUILD_ID_S_TYPE build;
    BYTE guard2[8];
    STATUS_S_TYPE status;
    BYTE guard3[8];
    unsigned short table[65];
    BYTE guard4[8];
  } area;
  std::memset(&area, 0xEE, sizeof area);
  EXPECT_EQ(ParseVersion(longReply.data(), longReply.size(), area.version), DMSS_RET_SUCCESS);
  EXPECT_EQ(ParseBuildId(longReply.data(), longReply.size(), area.build), DMSS_RET_SUCCESS);
  EXPECT_EQ(ParseStatus(longReply.data(), longReply.size(), area.status), DMSS_RET_SUCCESS);
  EXPECT_EQ(ParseFeatures(longReply.data(), longReply.size(), area.table, 65), DMSS_RET_SUCCESS);
  for (BYTE* guard : {area.guard1, area.guard2, area.guard3, area.guard4}) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(guard[i], 0xEE);
  }
  // The last build byte and the 65th table entry hold reply bytes, so each copy fills its record
  // up to the end and stops there.
  EXPECT_EQ(area.build.build_id[127], 0x41);
  EXPECT_EQ(area.table[64], 0x4141);
}

TEST(DiagReplies, ShortRepliesAndFields) {
  // A short reply leaves zeros behind what it held.
  Bytes status(34, 0);
  // A 34-byte status reply reaches the 16-bit mode at offset 32 (6, 0), and 33 bytes cut that
  // field and are refused. The channel bytes beyond the reply come back 0, although s was filled
  // with 0xFF.
  status[0] = 0x0C;
  status[32] = 6;
  STATUS_S_TYPE s;
  std::memset(&s, 0xFF, sizeof s);
  ASSERT_EQ(ParseStatus(status.data(), status.size(), s), DMSS_RET_SUCCESS);
  EXPECT_EQ(WORD(s.mode), 6);
  EXPECT_EQ(s.channel[13], 0);
  EXPECT_EQ(ParseStatus(status.data(), 33, s), DMSS_RET_BAD_REPLY);

  VERSION_NUMBER_S_TYPE v;
  // 49 version bytes and 11 build bytes are fewer than those parsers need.
  EXPECT_EQ(ParseVersion(Bytes(49, 0).data(), 49, v), DMSS_RET_BAD_REPLY);
  BUILD_ID_S_TYPE b;
  EXPECT_EQ(ParseBuildId(Bytes(11, 0).data(), 11, b), DMSS_RET_BAD_REPLY);

  unsigned long esn = 0;
  // The code byte comes first, then the ESN low byte first; a 4-byte reply misses the ESN's last
  // byte.
  const Bytes esnReply{0x01, 0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(ParseEsn(esnReply.data(), 5, esn), DMSS_RET_SUCCESS);
  EXPECT_EQ(esn, 0x12345678u);
  EXPECT_EQ(ParseEsn(esnReply.data(), 4, esn), DMSS_RET_BAD_REPLY);

  unsigned short table[4] = {9, 9, 9, 9};
  const Bytes feature{0x51, 0x02, 0x00, 0x05, 0x06};
  // The reply from offset 1 goes into the table as raw bytes: 02 00 makes table[0] = 2 and 05 06
  // makes table[1] = 0x0605. Entries beyond the reply are zeroed, not left at 9, and a null table
  // is rejected as a bad argument.
  EXPECT_EQ(ParseFeatures(feature.data(), feature.size(), table, 4), DMSS_RET_SUCCESS);
  EXPECT_EQ(table[0], 2);
  EXPECT_EQ(table[1], 0x0605);
  EXPECT_EQ(table[2], 0);
  EXPECT_EQ(ParseFeatures(feature.data(), feature.size(), nullptr, 4), DMSS_RET_BAD_ARGUMENT);

  ISOPARTITIONINFO_S_TYPE iso{};
  // After the 4-byte subsystem header come the flag byte and three 32-bit values, each low byte
  // first. Dropping the last byte, or changing the subsystem byte, makes the reply unusable.
  const Bytes isoReply{0x4B, 0xFA, 0x01, 0x00, 1, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x20, 0x00, 0x04, 0x03, 0x02, 0x01};
  ASSERT_EQ(ParseIsoInfo(isoReply.data(), isoReply.size(), iso), DMSS_RET_SUCCESS);
  EXPECT_EQ(iso.flag, 1);
  EXPECT_EQ(DWORD(iso.start), 0x00800000u);
  EXPECT_EQ(DWORD(iso.length), 0x00200000u);
  EXPECT_EQ(DWORD(iso.writeAddr), 0x01020304u);
  EXPECT_EQ(ParseIsoInfo(isoReply.data(), isoReply.size() - 1, iso), DMSS_RET_BAD_REPLY);
  Bytes otherSubsystem = isoReply;
  otherSubsystem[1] = 0x10;
  EXPECT_EQ(ParseIsoInfo(otherSubsystem.data(), otherSubsystem.size(), iso), DMSS_RET_BAD_REPLY);
}

TEST(DiagReplies, NvAndServiceCodeResults) {
  Bytes nv(133, 0);
  nv[0] = 0x27;
  nv[1] = 20;
  struct Case {
    WORD item;
    WORD status;
    std::size_t length;
    DMSS_RET_E_TYPE result;
  };
  // Only the status low byte at 131 changes between cases. Any nonzero status is a refusal, an
  // answer for item 21 to a request for item 20 is not its reply, and 132 bytes lack the status's
  // high byte.
  const Case cases[] = {
      {20, 0, 133, DMSS_RET_SUCCESS},
      {20, 7, 133, DMSS_RET_REFUSED},
      {20, 5, 133, DMSS_RET_REFUSED},
      {21, 0, 133, DMSS_RET_BAD_REPLY},  // another item's answer
      {20, 0, 132, DMSS_RET_BAD_REPLY},
  };
  for (const auto& c : cases) {
    nv[131] = static_cast<BYTE>(c.status);
    EXPECT_EQ(ParseNvWrite(nv.data(), c.length, c.item), c.result) << c.item << "/" << c.status;
  }

  // A read succeeds once the phone has answered for the same item, whatever its status; the status
  // is copied into nv_stat for the caller to judge.
  NV_S_TYPE read{};
  read.item = 20;
  nv[0] = 0x26;
  nv[3] = 0x55;
  nv[131] = 5;
  ASSERT_EQ(ParseNvRead(nv.data(), nv.size(), read), DMSS_RET_SUCCESS);  // answered; the status tells the rest
  EXPECT_EQ(read.item_data[0], 0x55);
  EXPECT_EQ(WORD(read.nv_stat), 5);
  read.item = 21;
  EXPECT_EQ(ParseNvRead(nv.data(), nv.size(), read), DMSS_RET_BAD_REPLY);

  // The second byte of the service-code reply decides: 1 is accepted and 0 refused; a reply
  // without it is incomplete.
  const Bytes ok{0x41, 1}, refused{0x41, 0};
  EXPECT_EQ(ParseSpc(ok.data(), 2), DMSS_RET_SUCCESS);
  EXPECT_EQ(ParseSpc(refused.data(), 2), DMSS_RET_REFUSED);
  EXPECT_EQ(ParseSpc(ok.data(), 1), DMSS_RET_BAD_REPLY);
}

}  // namespace
}  // namespace halyon
