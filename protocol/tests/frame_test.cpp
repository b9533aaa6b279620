/*
 * Checks the framing helpers against small tables of input and expected bytes. PackCmd wraps a
 * message between 0x7E bytes and escapes 0x7E and 0x7D inside it. UnpackCmd takes the first frame
 * out of received bytes, AppendCRC and CheckCRC add and check two trailing CRC bytes, and
 * FrameEndFinder reports which chunk of a reply closes a frame.
 */
#include "protocol/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferrel {
namespace {

using Bytes = std::vector<BYTE>;

TEST(Framing, PacksWithFlagsAndEscapes) {
  struct Case {
    Bytes message;
    Bytes framed;
  } cases[] = {
      {{0x06, 0x4E, 0x95}, {0x7E, 0x06, 0x4E, 0x95, 0x7E}},
      {{0x7E, 0x7D, 0x5E, 0x20}, {0x7E, 0x7D, 0x5E, 0x7D, 0x5D, 0x5E, 0x20, 0x7E}},
      {{0x7D}, {0x7E, 0x7D, 0x5D, 0x7E}},
  };
  for (const auto& c : cases) {
    // FramedCapacity sizes the buffer; the second case needs it, growing four bytes to eight.
    Bytes out(FramedCapacity(c.message.size()));
    // Starting at 99 shows whether the call wrote the count.
    std::size_t n = 99;
    ASSERT_TRUE(PackCmd(c.message.data(), c.message.size(), out.data(), n));
    out.resize(n);
    EXPECT_EQ(out, c.framed);
  }
  BYTE buf[8];
  std::size_t n = 99;
  // An empty message and a null source both fail, and a failing call leaves the count at 0.
  EXPECT_FALSE(PackCmd(buf, 0, buf, n));
  EXPECT_FALSE(PackCmd(nullptr, 1, buf, n));
  EXPECT_EQ(n, 0u);
}

TEST(Framing, UnpacksTheFirstFrame) {
  struct Case {
    const char* name;
    Bytes received;
    Bytes message;
  } cases[] = {
      {"whole", {0x7E, 0x02, 0x6A, 0xD3, 0x7E}, {0x02, 0x6A, 0xD3}},
      {"no opening flag", {0x02, 0x6A, 0xD3, 0x7E}, {0x02, 0x6A, 0xD3}},
      {"several opening flags", {0x7E, 0x7E, 0x7E, 0x02, 0x7E}, {0x02}},
      {"escapes", {0x7E, 0x7D, 0x5E, 0x7D, 0x5D, 0x01, 0x7E}, {0x7E, 0x7D, 0x01}},
      {"second frame dropped", {0x7E, 0x01, 0x7E, 0x7E, 0x02, 0x7E}, {0x01}},
      {"no closing flag", {0x7E, 0x01, 0x02}, {0x01, 0x02}},
      {"lone flag", {0x7E}, {}},
      {"trailing escape", {0x7E, 0x01, 0x7D}, {0x01}},
      {"escape before the closing flag", {0x01, 0x7D, 0x7E, 0x55}, {0x01}},
  };
  for (const auto& c : cases) {
    // A canary behind the input shows a read past its end.
    Bytes in = c.received;
    in.push_back(0x33);
    // Filled with 0xAA so stale bytes past n cannot pass as output.
    Bytes out(in.size(), 0xAA);
    std::size_t n = 99;
    ASSERT_TRUE(UnpackCmd(in.data(), c.received.size(), out.data(), n)) << c.name;
    out.resize(n);
    EXPECT_EQ(out, c.message) << c.name;
  }
  BYTE buf[4];
  std::size_t n = 99;
  EXPECT_FALSE(UnpackCmd(buf, 0, buf, n));
  EXPECT_EQ(n, 0u);
}

TEST(Framing, ChecksTheTrailingCrc) {
  Bytes message = {0x51, 0x00, 0x01, 0, 0};
  // The CRC over the first three bytes lands in the two zero bytes after them.
  AppendCRC(message.data(), 3);
  EXPECT_EQ(message, (Bytes{0x51, 0x00, 0x01, 0x7A, 0x0E}));
  EXPECT_TRUE(CheckCRC(message.data(), message.size()));
  message[1] ^= 1;
  EXPECT_FALSE(CheckCRC(message.data(), message.size()));
  const BYTE one = 0x02;
  // Inputs of one byte or none are rejected.
  EXPECT_FALSE(CheckCRC(&one, 1));
  EXPECT_FALSE(CheckCRC(&one, 0));
}

TEST(Framing, FindsTheEndOfAReplyChunkByChunk) {
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
    int closedBy;  // index of the chunk that closes the frame, -1 for none
  } cases[] = {
      {"whole frame", {{0x7E, 0x02, 0x6A, 0xD3, 0x7E}}, 0},
      {"opening flag alone", {{0x7E}, {0x02, 0x6A}, {0xD3, 0x7E}}, 2},
      {"without opening flag", {{0x02, 0x6A, 0xD3, 0x7E}}, 0},
      {"flag at the start of a later chunk closes", {{0x7E, 0x02}, {0x7E}}, 1},
      {"no flag", {{0x01, 0x02}, {0x03}}, -1},
      {"empty chunk", {{}}, -1},
  };
  for (const auto& c : cases) {
    // A fresh finder per case, but it keeps state across chunks: "opening flag alone" shows a
    // leading 0x7E does not close, while a 0x7E after data, even at the start of a later chunk,
    // does.
    FrameEndFinder finder;
    int closed = -1;
    // The loop stops at the first closing chunk, so closedBy is the earliest one.
    for (std::size_t i = 0; i < c.chunks.size() && closed < 0; ++i) {
      if (finder.FindFlag(c.chunks[i].data(), c.chunks[i].size())) closed = static_cast<int>(i);
    }
    EXPECT_EQ(closed, c.closedBy) << c.name;
  }
}

}  // namespace
}  // namespace ferrel
