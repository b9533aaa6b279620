/*
 * Drives the diagnostic side through a host serial port opened on the simulator's COM3 in a
 * temporary port table. Each test gets a fresh simulator that serves only the diagnostic side. It
 * asks through HostPort and checks the replies, and it reads or sets the phone model under Lock to
 * arrange state or confirm effects.
 */
#include "testing/phonesim/diag_side.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "testing/phonesim/tests/host_port.h"
#include "testing/support/tempdir.h"

namespace phonesim {
namespace {

// The diagnostic side, spoken to through a real serial port.
class DiagSideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PhoneSim::Options o;
    o.portDir = dir.Path();
    o.comName = "COM3";
    o.restartAwayMs = 50;
    // Keeping the line across restarts lets the one host port opened here keep talking after the
    // reset test restarts the phone. The short restart time keeps that test's waits brief.
    o.hangUpOnRestart = false;
    sim = std::make_unique<PhoneSim>(o);
    sim->Serve(Mode::Diag, std::make_shared<DiagSide>());
    ASSERT_TRUE(sim->Start());
    host = std::make_unique<HostPort>(dir.Path(), "COM3");
    ASSERT_TRUE(host->IsOpen());
  }

  Bytes Ask(const Bytes& request, const Bytes& before = {}) { return host->Ask(request, before); }
  // Builds a 133-byte NV request: the code, the item number little-endian, one first data byte,
  // and zeros after it.
  static Bytes Nv(std::uint8_t code, std::uint16_t item, std::uint8_t first = 0) {
    Bytes b(133, 0);
    b[0] = code;
    b[1] = static_cast<std::uint8_t>(item);
    b[2] = static_cast<std::uint8_t>(item >> 8);
    b[3] = first;
    return b;
  }
  // Reads a little-endian 16-bit word; at() throws on a short reply instead of reading past its
  // end.
  static std::uint16_t Word(const Bytes& b, size_t at) { return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8); }

  testsupport::TempDir dir;
  std::unique_ptr<PhoneSim> sim;
  std::unique_ptr<HostPort> host;
};

TEST_F(DiagSideTest, IdentityReplies) {
  Bytes version = Ask({0x00});
  ASSERT_EQ(version.size(), 55u);
  EXPECT_EQ(std::string(version.begin() + 39, version.begin() + 47), "VX100A07");
  EXPECT_EQ(version[49], 47);

  EXPECT_EQ(Ask({0x01}), (Bytes{0x01, 0xCD, 0xAB, 0x12, 0x80}));

  Bytes status = Ask({0x0C});
  ASSERT_EQ(status.size(), 48u);
  EXPECT_EQ(Bytes(status.begin() + 4, status.begin() + 8), (Bytes{0xCD, 0xAB, 0x12, 0x80}));
  EXPECT_EQ(Word(status, 32), kDiagModeOnline);

  Bytes build = Ask({0x7C});
  ASSERT_GT(build.size(), 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(build.data() + 12)), "X100 V1.07 2024");

  Bytes feature = Ask({0x51});
  ASSERT_EQ(feature.size(), 3u + 104u);
  EXPECT_EQ(Word(feature, 1), 104);
  EXPECT_EQ(feature[3 + 102] & 0x04, 0x04);
  {
    auto lock = sim->Lock();
    sim->Model().diag.featureSizeStated = 102;  // says less than it carries
  }
  // Only the size field changes; the reply length and the flag bit beyond the stated size stay as
  // before.
  feature = Ask({0x51});
  ASSERT_EQ(feature.size(), 3u + 104u);
  EXPECT_EQ(Word(feature, 1), 102);
  EXPECT_EQ(feature[3 + 102] & 0x04, 0x04);

  EXPECT_EQ(Ask({0x4B, 0xFA, 0x01, 0x00}),
            (Bytes{0x4B, 0xFA, 0x01, 0x00, 1, 0, 0, 0x80, 0, 0, 0, 0x20, 0, 0, 0, 0x80, 0}));
}

TEST_F(DiagSideTest, NvWritesWaitForTheServiceCode) {
  {
    auto lock = sim->Lock();
    sim->Model().diag.nv[20].data[0] = 9;
    sim->Model().diag.nv[30].writeStatus = kNvReadOnly;
    sim->Model().diag.nv[40] = NvValue(0x5A5A);
    sim->Model().diag.nv[40].readStatus = kNvInactive;
  }
  // An NV read reply carries the item's data from byte 3 and the status word at byte 131.
  Bytes read = Ask(Nv(0x26, 20));
  ASSERT_EQ(read.size(), 133u);
  EXPECT_EQ(read[3], 9);
  EXPECT_EQ(Word(read, 131), kNvDone);
  Bytes absent = Ask(Nv(0x26, 555));
  EXPECT_EQ(Word(absent, 131), kNvInactive);
  EXPECT_EQ(absent[3], 0);
  Bytes stale = Ask(Nv(0x26, 40));  // inactive, its old bytes still answered
  EXPECT_EQ(Word(stale, 131), kNvInactive);
  EXPECT_EQ(Word(stale, 3), 0x5A5A);

  EXPECT_EQ(Ask(Nv(0x27, 20, 77)).at(0), 0x42);  // locked
  // A wrong service code is answered with 0 and counted in spcRejected; the right one answers 1
  // and unlocks NV writes.
  EXPECT_EQ(Ask({0x41, '1', '2', '3', '4', '5', '6'}), (Bytes{0x41, 0}));
  EXPECT_EQ(Ask({0x41, '7', '3', '9', '2', '1', '8'}), (Bytes{0x41, 1}));
  Bytes written = Ask(Nv(0x27, 20, 77));
  ASSERT_EQ(written.size(), 133u);
  EXPECT_EQ(Word(written, 131), kNvDone);
  // The read-only item returns its status without the write being counted, as the check on writes
  // below confirms.
  EXPECT_EQ(Word(Ask(Nv(0x27, 30, 1)), 131), kNvReadOnly);
  auto lock = sim->Lock();
  EXPECT_EQ(sim->Model().diag.nv[20].data[0], 77);
  EXPECT_EQ(sim->Model().diag.nv[30].writes, 0);
  EXPECT_EQ(sim->Model().diag.spcRejected, 1);
}

TEST_F(DiagSideTest, ModesResetAndDownloader) {
  // Mode 1 takes the phone offline, as the status word at byte 32 then shows.
  EXPECT_EQ(Ask({0x29, 1, 0}), (Bytes{0x29, 1, 0}));
  EXPECT_EQ(Word(Ask({0x0C}), 32), kDiagModeOffline);
  Ask({0x41, '7', '3', '9', '2', '1', '8'});
  EXPECT_EQ(Ask({0x29, 2, 0}), (Bytes{0x29, 2, 0}));
  // Polls up to 200 times at 5 ms for the restart that mode 2 starts, then waits 100 ms, longer
  // than the 50 ms restart time, before asking again.
  for (int i = 0; i < 200 && sim->RestartCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Word(Ask({0x0C}), 32), kDiagModeOnline);
  EXPECT_EQ(Ask(Nv(0x27, 20)).at(0), 0x42);  // locked again after the restart

  // The engine's AT text before a probe is ignored.
  EXPECT_EQ(Ask({0x3A}, ToBytes("AT$QCDMG\r\x7E")), Bytes{0x3A});
  // The probe is answered with its own echo and moves the phone into boot ROM mode.
  EXPECT_EQ(sim->CurrentMode(), Mode::BootRom);
}

TEST_F(DiagSideTest, ErrorReplies) {
  const std::pair<Bytes, std::uint8_t> cases[] = {
      {{0x99, 1}, 0x13},
      {{0x26, 1, 0}, 0x15},
      {{0x29, 9, 0}, 0x14},
      {{0x4B, 0x10, 1, 0}, 0x13},
      {{0x5D, 5, 0, 1}, 0x15},
  };
  // Each bad request is answered by the expected first byte followed by the whole request echoed
  // back.
  for (const auto& [request, code] : cases) {
    Bytes reply = Ask(request);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], code);
    EXPECT_EQ(Bytes(reply.begin() + 1, reply.end()), request);
  }
}

}  // namespace
}  // namespace phonesim
