#include "protocol/frame_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "protocol/tests/pty_port.h"

namespace ferrel {
namespace {

using ferrel_test::S;

// A link attached to a pseudo-terminal port; the test plays the phone.
class FrameLinkTest : public ferrel_test::PtyPortTest {
 protected:
  void SetUp() override {
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    link.Attach(port);
  }
  // Receives on another thread while the test sends.
  std::future<bool> ReceiveAsync(DWORD timeoutMs) {
    return std::async(std::launch::async, [this, timeoutMs] { return link.ReceiveReply(timeoutMs); });
  }
  std::string ReplyBytes() const {
    return std::string(reinterpret_cast<const char*>(link.Reply()), link.ReplyLength());
  }

  FrameLink link{stop};
};

TEST_F(FrameLinkTest, SendsTheFramedRequestAfterDroppingStaleInput) {
  pty.Send(S({0x7E, 0x02, 0x6A, 0xD3, 0x7E}));  // an old reply nobody read
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  link.Request()[0] = 0x06;
  ASSERT_EQ(link.SendRequest(1), FrameLink::SendResult::Sent);
  EXPECT_EQ(pty.Receive(500, 5), S({0x7E, 0x06, 0x4E, 0x95, 0x7E}));
  // The old reply is gone: only the new one is received.
  auto reply = ReceiveAsync(3000);
  pty.Send(S({0x7E, 0x03, 0xE3, 0xC2, 0x7E}));
  ASSERT_TRUE(reply.get());
  EXPECT_EQ(ReplyBytes(), S({0x03, 0xE3, 0xC2}));
  EXPECT_TRUE(link.ReplyCrcOk());
}

TEST_F(FrameLinkTest, GathersAReplyUntilAReadClosesTheFrame) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // written 20 ms apart
    std::string reply;
  } cases[] = {
      {"fragments", {S({0x7E}), S({0x02, 0x6A}), S({0xD3}), S({0x7E})}, S({0x02, 0x6A, 0xD3})},
      {"without opening flag", {S({0x02, 0x6A, 0xD3, 0x7E})}, S({0x02, 0x6A, 0xD3})},
      {"two frames in one write", {S({0x7E, 0x02, 0x6A, 0xD3, 0x7E, 0x7E, 0x03, 0xE3, 0xC2, 0x7E})}, S({0x02, 0x6A, 0xD3})},
      {"escaped bytes", {S({0x7E, 0x7D, 0x5E, 0x7D}), S({0x5D, 0x7E})}, S({0x7E, 0x7D})},
  };
  for (const auto& c : cases) {
    auto reply = ReceiveAsync(3000);
    for (const auto& piece : c.pieces) {
      pty.Send(piece);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(reply.get()) << c.name;
    EXPECT_EQ(ReplyBytes(), c.reply) << c.name;
  }
}

TEST_F(FrameLinkTest, AReplyMayFillTheBufferButNotOverrunIt) {
  // The closing flag as the last byte that fits: received.
  std::string fits(FrameLink::kBufferSize - 1, '\x11');
  auto reply = ReceiveAsync(3000);
  pty.Send(fits + S({0x7E}));
  ASSERT_TRUE(reply.get());
  EXPECT_EQ(link.ReplyLength(), FrameLink::kBufferSize - 1);
  // A full buffer without a flag ends the receive, whatever follows.
  reply = ReceiveAsync(3000);
  pty.Send(std::string(FrameLink::kBufferSize, '\x11') + S({0x7E}));
  EXPECT_FALSE(reply.get());
}

TEST_F(FrameLinkTest, ReceiveFailsOnTimeOutHangUpAndABadStopEvent) {
  EXPECT_FALSE(link.ReceiveReply(3000));  // silence, 30 ms scaled

  HANDLE good = stop;
  stop = nullptr;  // the owner's variable holds no event now
  EXPECT_FALSE(link.ReceiveReply(3000));
  link.Request()[0] = 0x06;
  EXPECT_EQ(link.SendRequest(1), FrameLink::SendResult::Failed);
  stop = good;

  pty.HangUp();
  EXPECT_FALSE(link.ReceiveReply(3000));
}

TEST_F(FrameLinkTest, AStopEndsAWaitAtOnce) {
  plat::RealClock realIo{1.0, 1.0, 0};
  plat::ScopedTiming slow{realIo};
  auto reply = ReceiveAsync(100000);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  plat::SetEvent(stop);
  ASSERT_EQ(reply.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_FALSE(reply.get());
  // A stop set before a send keeps the request off the line.
  link.Request()[0] = 0x06;
  EXPECT_EQ(link.SendRequest(1), FrameLink::SendResult::Failed);
  EXPECT_EQ(pty.Receive(50), "");
}

TEST_F(FrameLinkTest, RefusesOversizedRequestsAndPadsMultiplesOf64) {
  EXPECT_EQ(link.SendRequest(FrameLink::kMaxRequest + 1), FrameLink::SendResult::Refused);
  EXPECT_EQ(link.SendRequest(nullptr, 4), FrameLink::SendResult::Refused);
  EXPECT_EQ(pty.Receive(50), "");

  // 60 plain bytes and the CRC frame to 64 bytes, unless the CRC needs escaping.
  for (BYTE fill = 0x10; ; ++fill) {
    std::memset(link.Request(), fill, 60);
    AppendCRC(link.Request(), 60);
    if (link.Request()[60] != 0x7E && link.Request()[60] != 0x7D && link.Request()[61] != 0x7E &&
        link.Request()[61] != 0x7D)
      break;
  }
  ASSERT_EQ(link.SendRequest(60, true), FrameLink::SendResult::Sent);
  std::string out = pty.Receive(500, 65);
  ASSERT_EQ(out.size(), 65u);
  EXPECT_EQ(out.substr(63), S({0x7E, 0x7E}));
  ASSERT_EQ(link.SendRequest(61, true), FrameLink::SendResult::Sent);
  EXPECT_EQ(pty.Receive(500, 66).size(), 65u);  // 65 framed bytes: no extra flag
}

TEST_F(FrameLinkTest, ADetachedLinkSendsNothing) {
  link.Detach();
  EXPECT_FALSE(link.IsAttached());
  link.Request()[0] = 0x06;
  EXPECT_EQ(link.SendRequest(1), FrameLink::SendResult::Failed);
  EXPECT_FALSE(link.ReceiveReply(3000));
  link.Attach(nullptr);
  EXPECT_FALSE(link.IsAttached());
}

}  // namespace
}  // namespace ferrel
