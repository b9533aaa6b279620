// The bytes CDLCmd puts on the line and how it treats what comes back, with
// the test playing the phone on the far end of a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "protocol/crc16.h"
#include "protocol/dlcmd.h"
#include "protocol/tests/pty_port.h"

namespace {

using ferrel_test::S;

class DLCmdWireTest : public ferrel_test::PtyPortTest {
 protected:
  void SetUp() override {
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    cmd.Attach(port);
  }
  // Runs a command on another thread, answers its request with reply and
  // returns what the command wrote and its result.
  template <class F>
  std::pair<std::string, DL_RET_E_TYPE> Run(F command, const std::string& reply, std::size_t requestBytes) {
    auto result = std::async(std::launch::async, command);
    std::string request = pty.Receive(2000, requestBytes);
    if (!reply.empty()) pty.Send(reply);
    return {request, result.get()};
  }

  CDLCmd cmd{stop};
};

TEST_F(DLCmdWireTest, PingAndVersionCheckGoOutAsTheProtocolHasThem) {
  auto [request, result] = Run([this] { return cmd.DLNop(); }, S({0x7E, 0x02, 0x6A, 0xD3, 0x7E}), 5);
  EXPECT_EQ(request, S({0x7E, 0x06, 0x4E, 0x95, 0x7E}));
  EXPECT_EQ(result, DL_RET_SUCCESS);

  std::tie(request, result) = Run([this] { return cmd.DLVerifyVersion(256); }, S({0x7E, 0x02, 0x6A, 0xD3, 0x7E}), 7);
  EXPECT_EQ(request, S({0x7E, 0x51, 0x00, 0x01, 0x7A, 0x0E, 0x7E}));
  EXPECT_EQ(result, DL_RET_SUCCESS);

  std::tie(request, result) = Run([this] { return cmd.DLNop(); }, S({0x7E, 0x03, 0xE3, 0xC2, 0x7E}), 5);
  EXPECT_EQ(result, DL_RET_REFUSED);
  // 0x11 answers the ping at once, whatever its CRC.
  std::tie(request, result) = Run([this] { return cmd.DLNop(); }, S({0x7E, 0x11, 0x00, 0x00, 0x7E}), 5);
  EXPECT_EQ(result, DL_RET_ALTERNATIVE);
}

TEST_F(DLCmdWireTest, ARamWriteFramedToAMultipleOf64BytesGetsOneMoreFlag) {
  // Code, address, length, 51 data bytes and the CRC: 62 bytes, 64 framed
  // when nothing needs escaping.
  BYTE data[51];
  for (BYTE fill = 0x10;; ++fill) {
    std::memset(data, fill, sizeof data);
    BYTE message[62] = {0x81, 0, 0, 0, 0, 0, 0, 0, sizeof data};
    std::memcpy(message + 9, data, sizeof data);
    std::uint16_t crc = CalcCRC16(message, 60);
    if ((crc & 0xFF) != 0x7E && (crc & 0xFF) != 0x7D && (crc >> 8) != 0x7E && (crc >> 8) != 0x7D) break;
  }
  auto [request, result] =
      Run([&] { return cmd.DLRamWrite(0, sizeof data, data); }, S({0x7E, 0x02, 0x6A, 0xD3, 0x7E}), 65);
  ASSERT_EQ(request.size(), 65u);
  EXPECT_EQ(request.substr(63), S({0x7E, 0x7E}));
  EXPECT_EQ(result, DL_RET_SUCCESS);
}

}  // namespace
