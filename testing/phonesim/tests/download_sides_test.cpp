/*
 * Tests the simulated phone's download side: flash arithmetic and chunk assembly directly, then
 * each download mode of the standard phone through a real serial port. Start builds a PhoneSim in
 * one mode, installs the standard phone, starts it and opens a HostPort on the same COM name. Ask
 * sends one framed request and returns the single reply payload. DownloadState is read or seeded
 * only while holding sim->Lock(), because the simulator's side changes it while answering. Any
 * seeding must finish before the Ask that depends on it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "testing/phonesim/sim_fields.h"
#include "testing/phonesim/standard_phone.h"
#include "testing/phonesim/tests/host_port.h"
#include "testing/support/tempdir.h"

namespace phonesim {
namespace {

// PutBe writes v into four bytes, most significant first, so Be32(0x100) gives {0x00, 0x00, 0x01,
// 0x00}, as the 0x80 reply's 0,0,0,2 length confirms.
Bytes Be32(std::uint32_t v) {
  Bytes b;
  PutBe(b, v, 4);
  return b;
}

// Joins the parts in order. Requests are built as a command byte, then Be32 fields, then data.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(FlashArray, ErasesToFFAndProgramsByAnd) {
  // The array starts filled with 0x5A, not erased, so the first Program shows the AND rule at
  // once.
  FlashArray flash(0x10000, 0x5A);
  EXPECT_EQ(flash.Read(0x100, 2), (Bytes{0x5A, 0x5A}));
  // Written over old content without an erase: corrupted.
  ASSERT_TRUE(flash.Program(0x100, {0xF0, 0x0F}));
  // Programming ANDs with the old content: 0x5A & 0xF0 = 0x50 and 0x5A & 0x0F = 0x0A.
  EXPECT_EQ(flash.Read(0x100, 2), (Bytes{0x50, 0x0A}));
  // The range starts at 0x0FFE, so 0x0FFD keeps 0x5A in the read below, while 0x0FFE and 0x0FFF
  // turn 0xFF.
  ASSERT_TRUE(flash.Erase(0x0FFE, 0x1004));  // across a page boundary
  ASSERT_TRUE(flash.Program(0x1000, {0xF0, 0x0F}));
  EXPECT_EQ(flash.Read(0x0FFD, 6), (Bytes{0x5A, 0xFF, 0xFF, 0xF0, 0x0F, 0xFF}));
  ASSERT_TRUE(flash.Program(0x1000, {0x3C, 0x3C}));
  // 0xF0 & 0x3C = 0x30 and 0x0F & 0x3C = 0x0C: a second program without an erase only clears bits.
  EXPECT_EQ(flash.Read(0x1000, 2), (Bytes{0x30, 0x0C}));
  // Outside the array: refused, nothing changed.
  EXPECT_FALSE(flash.Program(0xFFFF, {0x00, 0x00}));
  EXPECT_FALSE(flash.Erase(0x8000, 0x8001));
  EXPECT_EQ(flash.Read(0xFFFF, 1), Bytes{0x5A});
  // Only the three accepted programs are recorded; the refused one is not.
  EXPECT_EQ(flash.Programs().size(), 3u);
  // EraseAll also erases bytes no erase range touched, such as 0x8000.
  flash.EraseAll();
  EXPECT_EQ(flash.Read(0x1000, 1), Bytes{0xFF});
  EXPECT_EQ(flash.Read(0x8000, 1), Bytes{0xFF});
}

TEST(StreamedImage, AssemblesChunksAndTellsGapsOverlapsAndRepeats) {
  StreamedImage image;
  image.Write(0, {1, 2, 3, 4});
  image.Write(8, {9, 10});
  // Identical data at the same offset counts as a repeat, not an overlap.
  image.Write(0, {1, 2, 3, 4});  // a retried write
  EXPECT_EQ(image.repeats, 1);
  EXPECT_EQ(image.overlaps, 0);
  // Byte 3 was 4 and is now 0x44, so this counts as an overlap and the later data wins in
  // Assembled.
  image.Write(3, {0x44, 5});
  EXPECT_EQ(image.overlaps, 1);
  // The size is the highest end written: offset 8 plus 2 bytes gives 10.
  EXPECT_EQ(image.Size(), 10u);
  // Bytes 5 to 7 were never written and read back as 0xFF.
  EXPECT_EQ(image.Assembled(), (Bytes{1, 2, 3, 0x44, 5, 0xFF, 0xFF, 0xFF, 9, 10}));
  // Gaps are half-open pairs: {5, 8} covers bytes 5, 6 and 7.
  EXPECT_EQ(image.Gaps(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{5, 8}}));
}

// One mode of the standard phone, spoken to through a real serial port.
class DownloadSideTest : public ::testing::Test {
 protected:
  void Start(Mode mode) {
    PhoneSim::Options o;
    o.portDir = dir.Path();
    o.comName = "COM4";
    o.startMode = mode;
    // A short restartAwayMs lets WaitForRestart's one-second poll see a restart complete.
    o.restartAwayMs = 30;
    o.hangUpOnRestart = false;
    sim = std::make_unique<PhoneSim>(o);
    MakeStandardPhone(*sim);
    ASSERT_TRUE(sim->Start());
    host = std::make_unique<HostPort>(dir.Path(), "COM4");
    ASSERT_TRUE(host->IsOpen());
  }
  Bytes Ask(const Bytes& request) { return host->Ask(request); }
  DownloadState& State() { return sim->Model().download; }  // under sim->Lock()
  // Polls up to 200 times at 5 ms, about one second, until a restart has been counted and the mode
  // is Diag. It returns quietly on a timeout, so callers check both values themselves.
  void WaitForRestart() {
    for (int i = 0; i < 200 && (sim->RestartCount() == 0 || sim->CurrentMode() != Mode::Diag); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  testsupport::TempDir dir;
  std::unique_ptr<PhoneSim> sim;
  std::unique_ptr<HostPort> host;
};

const Bytes kAck = {0x02};
const Bytes kNak = {0x03};

TEST_F(DownloadSideTest, BootRomAnswersItsCommands) {
  Start(Mode::BootRom);
  {
    auto lock = sim->Lock();
    // Seeded before any request so that the bbinfo and version-text replies reflect these values.
    State().bbinfo[15] = 3;
    State().bootVersion = "BR9";
  }
  struct Case {
    const char* name;
    Bytes request;
    Bytes reply;
  } cases[] = {
      {"ping", {0x06}, kAck},
      {"ping with a stray byte", {0x06, 0x00}, kNak},
      {"parameters", {0x07}, {0x08, 0x06, 0x02, 0x04, 0x00, 47, 0x00, 0x00}},
      {"version text", {0x0C}, {0x0D, 3, 'B', 'R', '9'}},
      {"version check", {0x51, 0x00, 0x01}, kAck},
      {"software version", {0x52}, Cat({{0x52}, ToBytes("SIMPHONE SW 1.00")})},
      {"unknown", {0x86}, kNak},
  };
  for (const auto& c : cases) EXPECT_EQ(Ask(c.request), c.reply) << c.name;
  Bytes bbinfo = Ask({0x40});
  ASSERT_EQ(bbinfo.size(), 73u);
  // The 73-byte reply is one leading byte plus 18 four-byte words (1 + 18 * 4). Word 15 therefore
  // starts at 1 + 15 * 4 = 61.
  EXPECT_EQ(Bytes(bbinfo.begin() + 61, bbinfo.begin() + 65), Be32(3));  // word 15
  Bytes fileVersion = Ask({0x55});
  ASSERT_GT(fileVersion.size(), 26u);
  EXPECT_EQ(fileVersion[0], 'V');
  EXPECT_EQ(std::string(fileVersion.begin() + 25, fileVersion.begin() + 37), "SIMPHONE-1.0");
  auto lock = sim->Lock();
  // The version check's bytes 0x00 0x01 are recorded as 256, that is 0x0100, read low byte first.
  EXPECT_EQ(State().verifiedVersions, std::vector<std::uint16_t>{256});
}

TEST_F(DownloadSideTest, BootRomWritesRamAndStartsTheLoaderItWasGiven) {
  Start(Mode::BootRom);
  // Nothing loaded: the go is acknowledged, but the boot ROM stays.
  EXPECT_EQ(Ask({0x05, 0x01, 0x00, 0x00, 0x00}), kAck);
  EXPECT_EQ(sim->CurrentMode(), Mode::BootRom);
  // 0x01 takes 20 address bits; the length must match the data.
  EXPECT_EQ(Ask({0x01, 0xF1, 0x23, 0x45, 0x00, 0x02, 0xAA, 0xBB}), kAck);
  EXPECT_EQ(Ask({0x01, 0x00, 0x00, 0x10, 0x00, 0x03, 0xCC}), kNak);
  // 0x0F carries a full 32-bit address, 0x01000000, so it reaches past the 20-bit range of 0x01.
  EXPECT_EQ(Ask({0x0F, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0xDD}), kAck);
  {
    auto lock = sim->Lock();
    EXPECT_EQ(State().ram.Read(0x12345, 2), (Bytes{0xAA, 0xBB}));
    EXPECT_FALSE(State().ram.Touched(0x10, 1));
    EXPECT_EQ(State().ram.Read(0x1000000, 1), Bytes{0xDD});
    State().loaderMode = Mode::Streaming;
  }
  EXPECT_EQ(Ask({0x05, 0x01, 0x00, 0x00, 0x00}), kAck);
  EXPECT_EQ(sim->CurrentMode(), Mode::Streaming);
  auto lock = sim->Lock();
  EXPECT_EQ(State().goAddress, 0x1000000u);
  // goCount includes the first go, which had nothing to start.
  EXPECT_EQ(State().goCount, 2);
  EXPECT_TRUE(State().started);
}

TEST_F(DownloadSideTest, EachResetRestartsThePhoneIntoDiagnosticMode) {
  struct Case {
    Mode mode;
    Bytes request;
    Bytes reply;
    // A pointer to member lets one loop check each mode's own reset counter.
    int DownloadState::*count;
  } cases[] = {
      {Mode::BootRom, {0x0A}, kAck, &DownloadState::bootResets},
      {Mode::RamLoader, {0x8A}, kAck, &DownloadState::ramResets},
      {Mode::Streaming, {0x0B}, {0x0C}, &DownloadState::streamResets},
  };
  for (const auto& c : cases) {
    Start(c.mode);
    if (c.mode == Mode::Streaming) {
      auto lock = sim->Lock();
      State().helloDone = true;
    }
    EXPECT_EQ(Ask(c.request), c.reply) << ModeName(c.mode);
    WaitForRestart();
    EXPECT_EQ(sim->RestartCount(), 1) << ModeName(c.mode);
    EXPECT_EQ(sim->CurrentMode(), Mode::Diag) << ModeName(c.mode);
    auto lock = sim->Lock();
    EXPECT_EQ(State().*c.count, 1) << ModeName(c.mode);
    EXPECT_FALSE(State().helloDone);
    // The host port closes and the lock is released before sim is destroyed; the next case's Start
    // then builds both afresh.
    host.reset();
    lock.unlock();
    sim.reset();
  }
}

TEST_F(DownloadSideTest, RamLoaderProgramsNorByAndAndNandAreasWhileOpen) {
  Start(Mode::RamLoader);
  // Old content (0x00) ANDs a write to nothing; an erased range takes it.
  EXPECT_EQ(Ask(Cat({{0x81}, Be32(0x100), Be32(2), {0x12, 0x34}})), kAck);
  EXPECT_EQ(Ask(Cat({{0x84}, Be32(0x200), Be32(0x100)})), kAck);
  // After the 0x100-byte erase at 0x200, the same write lands as sent, and 0x202 stays 0xFF.
  EXPECT_EQ(Ask(Cat({{0x81}, Be32(0x200), Be32(2), {0x12, 0x34}})), kAck);
  // Refused writes change nothing: a length that is not the data's, an
  // address past the array.
  EXPECT_EQ(Ask(Cat({{0x81}, Be32(0x300), Be32(3), {0x12, 0x34}})), kNak);
  // An address of 0x1000000 is past the NOR array, so the write is refused.
  EXPECT_EQ(Ask(Cat({{0x81}, Be32(0x1000000), Be32(1), {0x12}})), kNak);
  // A file system rebuild with a length erases; one without is only noted.
  EXPECT_EQ(Ask(Cat({{0x93}, Be32(0x400), Be32(0x10)})), kAck);
  EXPECT_EQ(Ask(Cat({{0x93}, Be32(0x500), Be32(0)})), kAck);
  // The NAND boot area takes writes and erases until it is finished.
  EXPECT_EQ(Ask({0x42}), kNak);
  EXPECT_EQ(Ask({0x43}), Bytes{0x43});
  EXPECT_EQ(Ask(Cat({{0x84}, Be32(0), Be32(0x10000)})), kAck);
  // Inside a NAND area, 0x8F takes a four-byte offset, then a two-byte big-endian length, then the
  // data.
  EXPECT_EQ(Ask(Cat({{0x8F}, Be32(0), {0x00, 0x02}, {0xB0, 0x07}})), kAck);
  EXPECT_EQ(Ask({0x42}), kAck);
  EXPECT_EQ(Ask({0x41}), Bytes{0x41});
  EXPECT_EQ(Ask(Cat({{0x8F}, Be32(0), {0x00, 0x01}, {0xA9}})), kAck);
  EXPECT_EQ(Ask({0x42}), kAck);
  auto lock = sim->Lock();
  const DownloadState& s = State();
  EXPECT_EQ(s.nor.Read(0x100, 2), (Bytes{0x00, 0x00}));
  EXPECT_EQ(s.nor.Read(0x200, 3), (Bytes{0x12, 0x34, 0xFF}));
  EXPECT_EQ(s.nor.Read(0x300, 1), Bytes{0x00});
  EXPECT_EQ(s.nor.Read(0x400, 1), Bytes{0xFF});
  EXPECT_EQ(s.efsRebuilds, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x400, 0x10}, {0x500, 0}}));
  EXPECT_EQ(s.nandBoot.Read(0, 3), (Bytes{0xB0, 0x07, 0xFF}));
  EXPECT_EQ(s.nandApp.Read(0, 2), (Bytes{0xA9, 0xFF}));
  EXPECT_EQ(s.nor.Read(0, 1), Bytes{0x00});  // NAND writes stayed out of NOR
  // Only the two accepted finishes are counted, and the last one leaves no area open.
  EXPECT_EQ(s.nandFins, 2);
  EXPECT_EQ(s.openArea, NandArea::None);
}

TEST_F(DownloadSideTest, RamLoaderKeepsRecordsAndAnswersQueries) {
  Start(Mode::RamLoader);
  Bytes record;
  // Eighteen words make the 72-byte record, so word 17 is 0x01020300 + 17 = 0x01020311.
  for (std::uint32_t i = 0; i < 18; ++i) PutBe(record, 0x01020300 + i, 4);
  EXPECT_EQ(Ask(Cat({{0x8F}, Be32(72), record})), kAck);
  EXPECT_EQ(Ask(Cat({{0x90}, Be32(0x2000), Be32(0xDEADBEEF)})), kAck);
  {
    auto lock = sim->Lock();
    State().partitionInfo = {1, 2, 3};
    State().flashInfo.name = "NF";
    State().flashInfo.entries = {{1, 2, 3, 4, 5, 6, 7, 8}};
  }
  // 0x81 with no arguments is answered as a query, unlike the write form used in the NOR test.
  EXPECT_EQ(Ask({0x81}), (Bytes{0x82, 1, 2, 3}));
  Bytes full = Cat({{0x92, 2, 'N', 'F', 24, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8}, Bytes(8, 0), {0x00, 0x00, 0x01, 0x00}, Bytes(4, 0)});
  EXPECT_EQ(Ask({0x91}), full);
  {
    auto lock = sim->Lock();
    State().flashInfo.shortForm = true;
  }
  // The short form keeps the name and the trailing four bytes and drops the entries between them.
  EXPECT_EQ(Ask({0x91}), (Bytes{0x92, 2, 'N', 'F', 0x00, 0x00, 0x01, 0x00}));
  // Reads two bytes at 0x10. The reply echoes 0x80 0x02, then the length in Be32 form, then the
  // NOR bytes.
  EXPECT_EQ(Ask(Cat({{0x80}, Be32(0x10), Be32(2)})), (Bytes{0x80, 0x02, 0, 0, 0, 2, 0x00, 0x00}));
  auto lock = sim->Lock();
  EXPECT_EQ(State().bbinfoSets, 1);
  EXPECT_EQ(State().ReceivedWord(17), 0x01020311u);
  EXPECT_TRUE(State().checksumReceived);
  EXPECT_EQ(State().checksumLength, 0x2000u);
  EXPECT_EQ(State().checksumSum, 0xDEADBEEFu);
}

Bytes Hello() { return Cat({{0x01}, ToBytes("QCOM fast download protocol host"), {3, 3, 9}}); }

TEST_F(DownloadSideTest, StreamingLoaderGreetsFirstThenTakesImagesByOffset) {
  Start(Mode::Streaming);
  const Bytes refused = {0x0D, 0x01, 0x00, 0x00, 0x00};
  EXPECT_EQ(Ask({0x17, 0x00}), refused);  // before the hello
  EXPECT_EQ(Ask(Cat({{0x01}, ToBytes("QCOM fast download protocol hos!"), {3, 3, 9}})), refused);
  {
    auto lock = sim->Lock();
    // The block size set here comes back in the hello reply and limits each write below.
    State().hello.blockSize = 4;
    State().hello.sectorSizes = {0x20000};
  }
  Bytes hello = Ask(Hello());
  Bytes expected = Cat({{0x02}, ToBytes("QCOM fast download protocol targ"), {3, 3, 4, 0, 0, 0, 0, 0, 0, 0, 7},
                        ToBytes("SIMNAND"), {0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00}});
  EXPECT_EQ(hello, expected);

  EXPECT_EQ(Ask({0x07, 0, 0, 0, 0, 0x11}), refused);  // nothing open
  EXPECT_EQ(Ask({0x1B, 0x05, 0xAA, 0xBB}), (Bytes{0x1C, 0x00}));
  // Offsets are four bytes, low byte first. Writing offset 4 before offset 0 still assembles in
  // order.
  EXPECT_EQ(Ask({0x07, 4, 0, 0, 0, 5, 6, 7, 8}), (Bytes{0x08, 4, 0, 0, 0}));
  EXPECT_EQ(Ask({0x07, 0, 0, 0, 0, 1, 2, 3, 4}), (Bytes{0x08, 0, 0, 0, 0}));
  // Five data bytes exceed the block size of 4.
  EXPECT_EQ(Ask({0x07, 8, 0, 0, 0, 1, 2, 3, 4, 5}), refused);  // over the block size
  EXPECT_EQ(Ask({0x15}), (Bytes{0x16}));
  EXPECT_EQ(Ask({0x1B, 0x82, 10, 0, 0, 0, 19, 0, 0, 0}), (Bytes{0x1C, 0x00}));
  // One byte at offset 8 leaves offsets 0 to 7 unwritten, which gives the gap {0, 8} checked
  // below.
  EXPECT_EQ(Ask({0x07, 8, 0, 0, 0, 1}), (Bytes{0x08, 8, 0, 0, 0}));

  // The first table is taken; a different one only with the override.
  EXPECT_EQ(Ask({0x19, 0x00, 1, 2}), (Bytes{0x1A, 0x00}));
  // A different table without the override is answered 0x01 and not taken; partitionTables counts
  // only the two accepted.
  EXPECT_EQ(Ask({0x19, 0x00, 1, 3}), (Bytes{0x1A, 0x01}));
  EXPECT_EQ(Ask({0x19, 0x01, 1, 3}), (Bytes{0x1A, 0x00}));
  EXPECT_EQ(Ask({0x17, 0x01}), (Bytes{0x18}));
  EXPECT_EQ(Ask({0x1D}), (Bytes{0x1E}));
  // The erase address and length are low byte first, so 0x20 0 0 0 is the length 0x20.
  EXPECT_EQ(Ask({0x1D, 0x10, 0, 0, 0, 0x20, 0, 0, 0}), (Bytes{0x1E}));
  EXPECT_EQ(Ask({0x1F}), (Bytes{0x20, 0x00}));

  auto lock = sim->Lock();
  const DownloadState& s = State();
  const StreamedImage* typed = s.ImageOfType(5);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->header, (Bytes{0xAA, 0xBB}));
  EXPECT_EQ(typed->Assembled(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(typed->Gaps().empty());
  EXPECT_TRUE(typed->closed);
  const StreamedImage* partition = s.ImageOfPartition(10, 19);
  ASSERT_NE(partition, nullptr);
  EXPECT_FALSE(partition->closed);
  EXPECT_EQ(partition->Gaps(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 8}}));
  EXPECT_EQ(s.partitionTable, (Bytes{1, 3}));
  EXPECT_TRUE(s.partitionOverride);
  EXPECT_EQ(s.partitionTables, 2);
  EXPECT_EQ(s.securityMode, 1);
  ASSERT_EQ(s.streamErases.size(), 2u);
  EXPECT_FALSE(s.streamErases[0].hasAddress);
  EXPECT_EQ(s.streamErases[1].length, 0x20u);
  EXPECT_EQ(s.fileSystemFormats, 1);
}

}  // namespace
}  // namespace phonesim
