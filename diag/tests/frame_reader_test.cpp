/*
 * Drives a FrameReader over a pseudo-terminal: the test writes raw bytes to the master side, and
 * the reader pulls them through a FrameLink on the slave side. Frames are built with the real CRC
 * and packing. Each test ends when Next runs into the short time-out set by the fixture.
 */
#include "diag/frame_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/handle.h"
#include "platform/serialport.h"
#include "platform/timing.h"
#include "testing/support/pty.h"

namespace halyon {
namespace {

// Appends the two CRC bytes to the payload and packs the result, so the unpacked frame is the
// payload followed by its CRC.
std::string Framed(std::initializer_list<int> payload) {
  std::vector<BYTE> bytes(payload.begin(), payload.end());
  bytes.resize(bytes.size() + 2);
  ferrel::AppendCRC(bytes.data(), payload.size());
  std::vector<BYTE> framed(ferrel::FramedCapacity(bytes.size()));
  std::size_t n = 0;
  ferrel::PackCmd(bytes.data(), bytes.size(), framed.data(), n);
  return std::string(framed.begin(), framed.begin() + static_cast<long>(n));
}

class FrameReaderTest : public ::testing::Test {
 protected:
  FrameReaderTest() {
    stop = plat::CreateEvent();
    port = plat::OpenSerialDevice(pty.SlavePath());
    link.Attach(port);
  }
  ~FrameReaderTest() override {
    link.Detach();
    plat::CloseHandle(port);
    plat::CloseHandle(stop);
  }
  // The payload codes of the frames read until none is left.
  std::vector<int> Codes() {
    std::vector<int> codes;
    while (reader.Next(1000)) {
      // Frames shorter than 3 bytes (one code byte plus the CRC), or failing the CRC, are recorded
      // as -1.
      if (reader.FrameLength() >= 3 && ferrel::CheckCRC(reader.Frame(), reader.FrameLength()))
        codes.push_back(reader.Frame()[0]);
      else
        codes.push_back(-1);
    }
    return codes;
  }

  plat::RealClock fastIo{1.0, 0.5, 500};  // each test ends on a time-out
  plat::ScopedTiming timing{fastIo};
  testsupport::PtyPair pty;
  HANDLE stop = nullptr;
  HANDLE port = INVALID_HANDLE_VALUE;
  ferrel::FrameLink link{stop};
  FrameReader reader{link};
};

TEST_F(FrameReaderTest, EveryFrameOfOneReadIsKept) {
  pty.Send(Framed({0x79, 1}) + Framed({0x79, 2}) + Framed({0x0C, 3}));
  EXPECT_EQ(Codes(), (std::vector<int>{0x79, 0x79, 0x0C}));
}

TEST_F(FrameReaderTest, AFrameSplitBeforeItsClosingFlag) {
  std::string first = Framed({0x60, 1});
  std::string second = Framed({0x0C, 7, 7});
  // One read ends inside the second frame; its closing flag comes alone.
  pty.Send(first + second.substr(0, second.size() - 1));
  // The first Next returns the complete frame and keeps the second frame's bytes for the next
  // call.
  ASSERT_TRUE(reader.Next(1000));
  EXPECT_EQ(reader.Frame()[0], 0x60);
  pty.Send(second.substr(second.size() - 1));
  ASSERT_TRUE(reader.Next(1000));
  EXPECT_EQ(reader.Frame()[0], 0x0C);
  // Three payload bytes plus the two CRC bytes.
  EXPECT_EQ(reader.FrameLength(), 5u);
}

TEST_F(FrameReaderTest, NoiseAndStops) {
  pty.Send("AT\r" + Framed({0x01, 2}));
  // The text before the first flag is taken as a frame of its own and fails the CRC.
  EXPECT_EQ(Codes(), (std::vector<int>{-1, 0x01}));
  pty.Send(std::string(3, '\x7E'));
  // Flags alone hold no frame, so Next waits out its time-out.
  EXPECT_FALSE(reader.Next(1000));
  // A stop ends the wait for a frame (with an I/O time-out of minutes).
  plat::RealClock slowIo{1.0, 200.0, 1000};
  plat::ScopedTiming slow{slowIo};
  pty.Send(Framed({0x01}).substr(0, 3));
  plat::SetEvent(stop);
  // Only part of a frame has arrived and the stop event is set, so Next gives up without a frame.
  EXPECT_FALSE(reader.Next(1000));
}

}  // namespace
}  // namespace halyon
