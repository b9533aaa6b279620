// How CDLCmd copes with what goes wrong on the line, against the simulated
// phone's fault injection.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <type_traits>

#include "protocol/tests/byte_builder.h"
#include "protocol/tests/sim_phone.h"
#include "testing/phonesim/sim_hdlc.h"

namespace ferrel_test {
namespace {

// Copying either type fails the build here, not at run time. Every case gets the fixture's single
// cmd by reference.
static_assert(!std::is_copy_constructible_v<CDLCmd> && !std::is_copy_assignable_v<CDLCmd>);
static_assert(!std::is_copy_constructible_v<file_versioninfo_s_type>);

using phonesim::Fault;
using phonesim::FaultKind;

// anyMode makes the fault fire whatever mode the phone is in. count and delayMs pass through
// unchanged; the cases below use count for how many junk frames or fragments the phone sends.
Fault Make(FaultKind kind, Bytes reply = {}, int count = 1, int delayMs = 0) {
  Fault f;
  f.anyMode = true;
  f.kind = kind;
  f.reply = std::move(reply);
  f.count = count;
  f.delayMs = delayMs;
  return f;
}

// One row of the table: the fault to inject, the command to run against it, the normal answer
// queued behind the fault, and the result the command must return.
struct FaultCase {
  const char* name;
  Fault fault;
  std::function<DL_RET_E_TYPE(CDLCmd&)> run;
  Bytes reply;  // the phone's own answer
  DL_RET_E_TYPE result;
};

// Lets gtest print a case by its name alone; the struct holds a std::function and a fault that
// would otherwise print as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public SimPhoneTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, GivesTheResultTheFaultCalls) {
  const FaultCase& c = GetParam();
  // The fault goes in before the answer is queued, so the fault decides what the command actually
  // sees on the line.
  sim->AddFault(c.fault);
  Answer({c.reply});
  EXPECT_EQ(c.run(cmd), c.result);
  if (c.fault.kind == FaultKind::HangUp) return;  // the port is gone
  // The object stays usable: the next command purges and goes through.
  sim->ClearFaults();
  // Whatever the fault left on the line, such as a second frame or a late reply, must not be taken
  // as the answer to this fresh RamNop.
  Answer({{0x02}});
  EXPECT_EQ(cmd.DLRamNop(), DL_RET_SUCCESS) << c.name;
}

DL_RET_E_TYPE Ping(CDLCmd& c) { return c.DLNop(); }
DL_RET_E_TYPE BBInfo(CDLCmd& c) {
  // The record is only filled in; the case judges nothing but the return code.
  BBINFO_S_TYPE info{};
  return c.DLGetBBinfo(info);
}

// One code byte and 72 filler bytes, 73 in all. bad_crc_of_bbinfo_accepted shows this reply is
// taken even with a broken CRC, unlike the DLRamNop reply in bad_crc.
Bytes BBInfoReply() { return B().u8(0x40).fill(72, 0x5A); }

// With nine junk frames the ping still succeeds, and the next test fails it with ten, so the limit
// lies between the two. The last lambda names each instance after its case, such as nak or
// hang_up.
INSTANTIATE_TEST_SUITE_P(
    Line, FaultTest,
    ::testing::Values(
        FaultCase{"nak", Make(FaultKind::ErrorReply, {0x03}), [](CDLCmd& c) { return c.DLRamErase(0, 0x10000); },
                  {0x02}, DL_RET_REFUSED},
        FaultCase{"error_code", Make(FaultKind::ErrorReply, {0x0D}), [](CDLCmd& c) { return c.MLDLClose(); }, {0x16},
                  DL_RET_REFUSED},
        FaultCase{"bad_crc", Make(FaultKind::BadCrc), [](CDLCmd& c) { return c.DLRamNop(); }, {0x02},
                  DL_RET_CRC_FAIL},
        FaultCase{"bad_crc_of_bbinfo_accepted", Make(FaultKind::BadCrc), BBInfo, BBInfoReply(), DL_RET_SUCCESS},
        FaultCase{"nine_junk_frames_skipped", Make(FaultKind::JunkFirst, {0x13}, 9, 100), Ping, {0x02},
                  DL_RET_SUCCESS},
        FaultCase{"fragments", Make(FaultKind::Fragmented, {}, 8, 10), BBInfo, BBInfoReply(), DL_RET_SUCCESS},
        FaultCase{"no_opening_flag", Make(FaultKind::NoOpeningFlag), BBInfo, BBInfoReply(), DL_RET_SUCCESS},
        FaultCase{"two_frames_in_one_write", Make(FaultKind::TwoFrames, {0x03}), Ping, {0x02}, DL_RET_SUCCESS},
        FaultCase{"delayed", Make(FaultKind::Delayed, {}, 1, 100), Ping, {0x02}, DL_RET_SUCCESS},
        FaultCase{"silence", Make(FaultKind::NoReply), Ping, {0x02}, DL_RET_IO_FAIL},
        FaultCase{"hang_up", Make(FaultKind::HangUp), Ping, {0x02}, DL_RET_IO_FAIL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimPhoneTest, TenUnexpectedFramesEndTheCommandWithoutReadingFurther) {
  sim->AddFault(Make(FaultKind::JunkFirst, {0x13}, 10, 100));
  Answer({{0x02}});
  EXPECT_EQ(cmd.DLNop(), DL_RET_IO_FAIL);
  // The phone's real answer, which came after the tenth frame, is still unread.
  ASSERT_EQ(plat::WaitPortInput(port, 3000, stop), plat::IoResult::Ok);
  // WaitPortInput returns once any byte is there; the pause lets the whole frame arrive before the
  // single read.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  BYTE buf[64];
  long n = plat::ReadPort(port, buf, sizeof buf);
  // A negative count from ReadPort becomes an empty range instead of a reversed one.
  EXPECT_EQ(Bytes(buf, buf + std::max(n, 0L)), phonesim::Frame({0x02}));
}

TEST_F(SimPhoneTest, AStopDuringAWaitEndsTheCommandAtOnce) {
  io.SetUncut(true);
  sim->AddFault(Make(FaultKind::NoReply));
  auto result = std::async(std::launch::async, [this] { return cmd.MLDLPartTbl(0, 1, nullptr); });  // 100 s per character
  // Stop only once the phone has the request, so the command is in its wait.
  for (int i = 0; i < 500 && Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(Requests().empty());
  // The extra 20 ms moves the command past its write into the long wait for a reply.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  plat::SetEvent(stop);
  ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(result.get(), DL_RET_IO_FAIL);
  // If the stop were still set, the next command would end before sending anything.
  plat::ResetEvent(stop);
  Answer({{0x02}});
  EXPECT_EQ(cmd.DLNop(), DL_RET_SUCCESS);
}

TEST_F(SimPhoneTest, AReplyThatFillsTheBufferWithoutAFlagFails) {
  // The flag as the last byte that fits: a frame, whose CRC is wrong.
  Answer({}, {B().fill(ferrel::FrameLink::kBufferSize - 1, 0x02).u8(0x7E)});
  // kBufferSize - 1 bytes plus the flag just fit. One more byte fills the buffer with no flag, and
  // the receive gives up with IO_FAIL instead of CRC_FAIL.
  EXPECT_EQ(cmd.DLRamNop(), DL_RET_CRC_FAIL);
  Answer({}, {B().fill(ferrel::FrameLink::kBufferSize, 0x02).u8(0x7E)});
  EXPECT_EQ(cmd.DLRamNop(), DL_RET_IO_FAIL);
}

TEST_F(SimPhoneTest, RequestsOverTheLimitAreNotSentAndFlagBytesAreEscaped) {
  Answer({{0x02}});
  // Code, address, length, data and CRC must fit 24,576 bytes.
  const std::size_t fits = ferrel::FrameLink::kBufferSize - 1 - 4 - 4 - 2;
  std::vector<BYTE> data(fits + 1, 0x7E);
  EXPECT_EQ(cmd.DLRamWrite(0, static_cast<DWORD>(fits + 1), data.data()), DL_RET_BAD_ARG);
  // A null data pointer with a nonzero length is refused in the same way.
  EXPECT_EQ(cmd.MLDLStreamWrite(0, 4, nullptr), DL_RET_BAD_ARG);
  EXPECT_EQ(cmd.DLWrite(0, 0xFFFF, data.data()), DL_RET_BAD_ARG);
  EXPECT_EQ(cmd.DLNop(), DL_RET_SUCCESS);
  // All three refusals happen before any byte is sent, so the ping is the only logged code.
  EXPECT_EQ(sim->LoggedCodes(), std::vector<int>{0x06});  // nothing else reached the phone

  // 16,384 flag bytes: every one escaped on the line, all of them received.
  EXPECT_EQ(cmd.DLRamWrite(0x100, 16384, data.data()), DL_RET_SUCCESS);
  EXPECT_EQ(cmd.DLRamWrite(0x100, static_cast<DWORD>(fits), data.data()), DL_RET_SUCCESS);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The phone side logs the request unescaped and without its CRC. Matching 16,384 0x7E bytes
  // shows every escape came back intact.
  EXPECT_EQ(requests[1], B().u8(0x81).be32(0x100).be32(16384).fill(16384, 0x7E).bytes());
  // Code, address and length add 1 + 4 + 4 = 9 bytes to the data.
  EXPECT_EQ(requests[2].size(), fits + 9);
}

TEST_F(SimPhoneTest, TheHelloReadsOnAfterAnErrorReply) {
  auto params = std::make_unique<PARAMS_S_ML_TYPE>();
  // 0x0D, then the hello reply: still a refusal.
  sim->AddFault(Make(FaultKind::JunkFirst, {0x0D}, 1, 40));
  Answer({B().u8(0x02).fill(47, 0)});
  // The error reply decides even though a full hello follows it.
  EXPECT_EQ(cmd.MLDLRamNop(*params), DL_RET_REFUSED);
  // 0x0D, then silence: the time-out decides.
  sim->ClearFaults();
  sim->AddFault(Make(FaultKind::ErrorReply, {0x0D}));
  EXPECT_EQ(cmd.MLDLRamNop(*params), DL_RET_IO_FAIL);
  // Each attempt sent its hello exactly once.
  EXPECT_EQ(sim->LoggedCodes(), (std::vector<int>{0x01, 0x01}));
}

TEST_F(SimPhoneTest, EachCommandWaitsForItsReplyAsLongAsItsProtocolAllows) {
  struct Case {
    const char* name;
    std::function<DL_RET_E_TYPE(CDLCmd&)> run;
    DWORD wait;
  } cases[] = {
      {"ping", Ping, 3000},
      {"security mode", [](CDLCmd& c) { return c.MLDLSecMode(0); }, 10000},
      {"open by type", [](CDLCmd& c) { return c.MLDLOpenMulti(BYTE{1}); }, 10000},
      {"open with header", [](CDLCmd& c) { return c.MLDLOpenMulti(1, nullptr, 0); }, 3000},
      {"partition table", [](CDLCmd& c) { return c.MLDLPartTbl(0, 0, nullptr); }, 3000},
      {"partition table with override", [](CDLCmd& c) { return c.MLDLPartTbl(0, 1, nullptr); }, 100000},
      {"format partitions", [](CDLCmd& c) { return c.FormatPatition(); }, 30000},
      {"format file system", [](CDLCmd& c) { return c.FormatFileSystem(); }, 30000},
  };
  // Every case below expects IO_FAIL, so this single silence fault has to cover all eight
  // commands.
  sim->AddFault([] {
    Fault f = Make(FaultKind::NoReply);
    f.times = 0;
    return f;
  }());
  for (const auto& c : cases) {
    // Drops the waits left by earlier calls, so each case sees only its own.
    io.TakeAsked();
    EXPECT_EQ(c.run(cmd), DL_RET_IO_FAIL) << c.name;
    auto asked = io.TakeAsked();
    ASSERT_FALSE(asked.empty()) << c.name;
    EXPECT_EQ(asked.back(), c.wait) << c.name;
    EXPECT_EQ(asked.front(), 3000u) << c.name;  // the write
  }
}

}  // namespace
}  // namespace ferrel_test
