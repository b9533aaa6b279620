#include "protocol/crc16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CalcCRC16, MatchesTheCheckValueAndKnownFrames) {
  struct Case {
    std::string data;
    std::uint16_t crc;
  } cases[] = {
      {"123456789", 0x906E},
      {std::string("\x06", 1), 0x954E},  // goes out as 4E 95
      {std::string("\x02", 1), 0xD36A},  // the boot ROM's ACK: 6A D3
      {"", 0x0000},
  };
  for (const auto& c : cases) EXPECT_EQ(CalcCRC16(c.data.data(), c.data.size()), c.crc) << c.data;
}

}  // namespace
