#include "testing/phonesim/phonesim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/porttable.h"
#include "platform/serialport.h"
#include "testing/phonesim/echo_side.h"
#include "testing/phonesim/sim_crc.h"
#include "testing/support/tempdir.h"

namespace phonesim {
namespace {

using Clock = std::chrono::steady_clock;

// Talks to the phone the way a host does: through the port table and a
// serial port.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PhoneSim::Options o;
    o.portDir = dir.Path();
    o.comName = "COM5";
    o.restartAwayMs = 100;
    o.baud = baud;
    sim = std::make_unique<PhoneSim>(o);
    auto echo = std::make_shared<EchoSide>();
    for (Mode m : {Mode::Diag, Mode::BootRom, Mode::RamLoader, Mode::Streaming}) sim->Serve(m, echo);
    ASSERT_TRUE(sim->Start());
    Open();
  }
  void TearDown() override {
    if (port != INVALID_HANDLE_VALUE) plat::CloseHandle(port);
  }
  void Open() {
    port = plat::OpenSerialDevice(plat::PortTable(dir.Path()).Resolve("COM5"));
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
  }
  void Send(const Bytes& bytes) {
    ASSERT_EQ(plat::WritePort(port, bytes.data(), bytes.size(), 3000, nullptr), plat::IoResult::Ok);
  }
  // Everything that arrives within ms: for a phone that stays silent.
  Bytes Receive(int ms) { return ReceiveUntil([](const Bytes&) { return false; }, ms); }
  // What arrives until count whole frames have come: an answering phone is
  // waited for longer than any scheduling delay.
  Bytes ReceiveFrames(std::size_t count) {
    return ReceiveUntil([&](const Bytes& got) { return Frames(got).size() >= count; }, kAnswerMs);
  }
  template <class Done>
  Bytes ReceiveUntil(Done done, int ms) {
    Bytes out;
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until && !done(out)) {
      if (plat::WaitPortInput(port, 20, nullptr) != plat::IoResult::Ok) continue;
      std::uint8_t buf[4096];
      long n = plat::ReadPort(port, buf, sizeof buf);
      if (n < 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
  static constexpr int kAnswerMs = 10000;
  std::vector<InFrame> Frames(const Bytes& bytes) {
    std::vector<InFrame> frames;
    Deframer d;
    d.Feed(bytes.data(), bytes.size(), frames);
    return frames;
  }

  int baud = 0;
  testsupport::TempDir dir;
  std::unique_ptr<PhoneSim> sim;
  HANDLE port = INVALID_HANDLE_VALUE;
};

class PacedSimTest : public SimTest {
 protected:
  PacedSimTest() { baud = 460800; }
};

TEST(SimFraming, CheckValueAndEscapes) {
  const char* digits = "123456789";
  EXPECT_EQ(FrameCheck(reinterpret_cast<const std::uint8_t*>(digits), 9), 0x906E);
  EXPECT_EQ(Frame({0x06}), (Bytes{0x7E, 0x06, 0x4E, 0x95, 0x7E}));
  EXPECT_EQ(Frame({0x02}), (Bytes{0x7E, 0x02, 0x6A, 0xD3, 0x7E}));
  Bytes framed = Frame({0x7E, 0x7D});
  EXPECT_EQ(Bytes(framed.begin(), framed.begin() + 5), (Bytes{0x7E, 0x7D, 0x5E, 0x7D, 0x5D}));
  std::vector<InFrame> back;
  Deframer d;
  d.Feed(framed.data(), framed.size(), back);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0].crcOk);
  EXPECT_EQ(back[0].payload, (Bytes{0x7E, 0x7D}));
}

TEST_F(SimTest, AnswersAFramedRequestAndLogsIt) {
  Send(Frame({0x06}));
  auto frames = Frames(ReceiveFrames(1));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].payload, Bytes{0x06});
  EXPECT_EQ(sim->LoggedCodes(), std::vector<int>{0x06});
}

TEST_F(SimTest, TextBeforeAFlagIsLoggedButNotAnswered) {
  Send(ToBytes("AT$QCDMG\r\x7E"));
  for (int i = 0; i < 1000 && sim->Log().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(Receive(150).empty());
  auto log = sim->Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_FALSE(log[0].crcOk);
  EXPECT_EQ(log[0].payload, ToBytes("AT$QCDMG\r"));
}

TEST_F(SimTest, SwitchesModesAndComesBackInDiagModeUnderANewNodeAfterARestart) {
  Send(Frame({0x7A, static_cast<std::uint8_t>(Mode::BootRom)}));
  ReceiveFrames(1);
  EXPECT_EQ(sim->CurrentMode(), Mode::BootRom);
  Send(Frame({0x7B}));
  ReceiveFrames(1);
  // The line dropped; the phone comes back under the same COM name.
  plat::CloseHandle(port);
  port = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 300 && port == INVALID_HANDLE_VALUE; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (sim->RestartCount() == 1 && sim->CurrentMode() == Mode::Diag)
      port = plat::OpenSerialDevice(plat::PortTable(dir.Path()).Resolve("COM5"));
  }
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  EXPECT_EQ(sim->RestartCount(), 1);
  Send(Frame({0x01, 0x02}));
  auto frames = Frames(ReceiveFrames(1));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].payload, (Bytes{0x01, 0x02}));
}

// A host whose thread reads late still gets the answer to the request that
// restarts the phone: the line drops only once the host has read it.
TEST_F(SimTest, ARestartDropsTheLineOnlyOnceTheHostHasReadTheAnswer) {
  Send(Frame({0x7B}));
  // The answer went out before the restart was counted; the host comes to
  // it well after half a second, well within the seconds the phone waits.
  for (int i = 0; i < 1000 && sim->RestartCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(sim->RestartCount(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto frames = Frames(ReceiveFrames(1));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].payload, Bytes{0x7B});
}

TEST_F(PacedSimTest, CountsTheBytesOnTheWireBothWaysAndAnswersEachFrameOfOneWrite) {
  // Text before a flag, then two frames in one write whose bytes need
  // escapes: both are answered, in order.
  const Bytes first = Frame({0x10, 0x7E, 0x7D, 0x01});
  const Bytes second = Frame({0x11, 0x7E});
  Bytes out = ToBytes("AT$QCDMG\r\x7E");
  out.insert(out.end(), first.begin(), first.end());
  out.insert(out.end(), second.begin(), second.end());
  Send(out);
  auto frames = Frames(ReceiveFrames(2));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].payload, (Bytes{0x10, 0x7E, 0x7D, 0x01}));
  EXPECT_EQ(frames[1].payload, (Bytes{0x11, 0x7E}));
  EXPECT_EQ(sim->Wire().received, out.size());
  EXPECT_EQ(sim->Wire().sent, first.size() + second.size());
}

struct FaultCase {
  const char* name;
  Fault fault;
  // What the host sees for request 0x10 0xAA.
  std::vector<Bytes> payloads;
  bool crcOk;
  bool carriedOut;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SimFaultTest : public SimTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SimFaultTest, AppliesTheFaultToTheMatchingRequestOnly) {
  const FaultCase& c = GetParam();
  Fault f = c.fault;
  f.mode = Mode::Diag;
  f.code = 0x10;
  sim->AddFault(f);
  Send(Frame({0x10, 0xAA}));
  // A request left unanswered is waited for briefly: the phone stays silent.
  Bytes got = c.payloads.empty() ? Receive(400) : ReceiveFrames(c.payloads.size());
  auto frames = Frames(got);
  ASSERT_EQ(frames.size(), c.payloads.size()) << c.name;
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].payload, c.payloads[i]) << c.name;
    EXPECT_EQ(frames[i].crcOk, c.crcOk) << c.name;
  }
  if (f.kind == FaultKind::NoOpeningFlag) {
    ASSERT_FALSE(got.empty());
    EXPECT_NE(got[0], 0x7E);
  }
  // The next request is answered normally.
  Send(Frame({0x10, 0xBB}));
  auto next = Frames(ReceiveFrames(1));
  ASSERT_EQ(next.size(), 1u) << c.name;
  EXPECT_EQ(next[0].payload, (Bytes{0x10, 0xBB}));
}

Fault Make(FaultKind kind, Bytes reply = {}, int count = 1, int delayMs = 0) {
  Fault f;
  f.kind = kind;
  f.reply = std::move(reply);
  f.count = count;
  f.delayMs = delayMs;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SimFaultTest,
    ::testing::Values(
        FaultCase{"silent", Make(FaultKind::NoReply), {}, true, false},
        FaultCase{"error", Make(FaultKind::ErrorReply, {0x03}), {{0x03}}, true, false},
        FaultCase{"badcrc", Make(FaultKind::BadCrc), {{0x10, 0xAA}}, false, true},
        FaultCase{"junk", Make(FaultKind::JunkFirst, {0x13}, 3), {{0x13}, {0x13}, {0x13}, {0x10, 0xAA}}, true, true},
        FaultCase{"fragments", Make(FaultKind::Fragmented, {}, 2, 10), {{0x10, 0xAA}}, true, true},
        FaultCase{"delayed", Make(FaultKind::Delayed, {}, 1, 100), {{0x10, 0xAA}}, true, true},
        FaultCase{"noflag", Make(FaultKind::NoOpeningFlag), {{0x10, 0xAA}}, true, true},
        FaultCase{"two", Make(FaultKind::TwoFrames, {0x44}), {{0x10, 0xAA}, {0x44}}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnderWayCase {
  const char* name;
  std::vector<Fault> faults;
  Bytes request;
  std::vector<Bytes> reads;  // the payload of each read, in order
};

void PrintTo(const UnderWayCase& c, std::ostream* os) { *os << c.name; }

class SimUnderWayTest : public SimTest, public ::testing::WithParamInterface<UnderWayCase> {};

// A host that asks whether the line is quiet before each wait, as the worker's
// step clock does, is told at once that it is not while an answer is under
// way, and reads the answer as it goes out: the phone, which waits for the
// host to read each part, is not held up by the question.
TEST_P(SimUnderWayTest, IsNotQuietWhileAnAnswerIsUnderWay) {
  const UnderWayCase& c = GetParam();
  for (const Fault& f : c.faults) sim->AddFault(f);
  Send(Frame(c.request));
  for (const Bytes& payload : c.reads) {
    EXPECT_FALSE(sim->IsQuiet(kAnswerMs));
    auto frames = Frames(ReceiveFrames(1));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, payload);
  }
}

Fault Spaced(int count) {
  Fault f = Make(FaultKind::JunkFirst, {0x13}, count, 1);
  f.code = 0x10;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SimUnderWayTest,
    ::testing::Values(UnderWayCase{"spaced_junk_frames", {Spaced(3)}, {0x10, 0xAA}, {{0x13}, {0x13}, {0x13}, {0x10, 0xAA}}},
                      UnderWayCase{"restart_answer_before_the_line_drops", {}, {0x7B}, {{0x7B}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimTest, FaultsCountOccurrences) {
  Fault f;
  f.code = 0x10;
  f.occurrence = 2;
  f.times = 2;
  f.kind = FaultKind::NoReply;
  sim->AddFault(f);
  // The second and third requests go unanswered; each is waited for
  // briefly, the answered ones as long as they take.
  std::vector<size_t> answered;
  for (bool silent : {false, true, true, false}) {
    Send(Frame({0x10}));
    answered.push_back(Frames(silent ? Receive(120) : ReceiveFrames(1)).size());
  }
  EXPECT_EQ(answered, (std::vector<size_t>{1, 0, 0, 1}));
}

// Asked right after a write, the phone first takes and handles what the host
// wrote: a request it leaves unanswered leaves the line quiet at once, an
// answered one only once the host has read all of the answer.
TEST_F(SimTest, TheLineIsQuietOnceThePhoneHasNothingMoreForTheHost) {
  Fault silent;
  silent.code = 0x10;
  silent.times = 0;
  silent.kind = FaultKind::NoReply;
  sim->AddFault(silent);
  EXPECT_TRUE(sim->IsQuiet(5000));
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    sim->ClearLog();
    Send(Frame({0x10}));
    EXPECT_TRUE(sim->IsQuiet(5000));
    EXPECT_EQ(sim->LoggedCodes(), std::vector<int>{0x10});

    Send(Frame({0x11, 0x7E, 0x7D}));
    EXPECT_FALSE(sim->IsQuiet(5000));
    Bytes answer = Receive(50);
    EXPECT_TRUE(sim->IsQuiet(5000));
    EXPECT_EQ(answer, Frame({0x11, 0x7E, 0x7D}));
  }

  sim->Stop();
  EXPECT_FALSE(sim->IsQuiet(5000));
}

TEST_F(SimTest, AHangUpDropsTheLineUntilReplugged) {
  Fault f;
  f.code = 0x10;
  f.kind = FaultKind::HangUp;
  sim->AddFault(f);
  Send(Frame({0x10}));
  EXPECT_EQ(plat::WaitPortInput(port, 1000, nullptr), plat::IoResult::Failed);
  // Unplugged, the phone's COM name names no device.
  for (int i = 0; i < 100 && !plat::PortTable(dir.Path()).Resolve("COM5").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(plat::PortTable(dir.Path()).Resolve("COM5"), "");
  sim->Replug();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  plat::CloseHandle(port);
  Open();
  Send(Frame({0x11}));
  EXPECT_EQ(Frames(ReceiveFrames(1)).size(), 1u);
}

}  // namespace
}  // namespace phonesim
