// CDLCmd against the simulated phone's own boot ROM, RAM loader and
// streaming loader: what the commands leave in the phone's memory and flash.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "protocol/tests/byte_builder.h"
#include "protocol/tests/sim_phone.h"
#include "testing/phonesim/standard_phone.h"
#include "testing/support/pattern.h"

namespace ferrel_test {
namespace {

// Serves the standard simulated phone, which starts in its boot ROM. Tests read its download state
// only while holding sim->Lock().
class PhoneTest : public SimPhoneTest {
 protected:
  void ServeSides(phonesim::PhoneSim& phone) override { phonesim::MakeStandardPhone(phone); }
  // Returns a reference into the model. Callers keep the lock object alive for as long as they use
  // it, to the end of the scope in the tests below.
  phonesim::DownloadState& State() { return sim->Model().download; }  // under sim->Lock()
  void WaitForRestart() {
    // Polls at most 200 times, 5 ms apart, for a restart that ends in Diag. It never fails by
    // itself, so callers check the mode afterwards.
    for (int i = 0; i < 200 && (sim->RestartCount() == 0 || sim->CurrentMode() != phonesim::Mode::Diag); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Writes a loader through the boot ROM and starts it.
  void StartLoader(phonesim::Mode mode, WORD high) {
    {
      auto lock = sim->Lock();
      // The mode is set before the go command, so DLRamGo lands in the chosen loader.
      State().loaderMode = mode;
    }
    const BYTE loader[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    // The load address is high shifted left 16 bits: 0x100 gives 0x1000000 and 0x80 gives
    // 0x800000. The streaming test reads 0x800000 and finds the first loader byte, 0x10.
    ASSERT_EQ(cmd.DLWrite32(static_cast<DWORD>(high) << 16, sizeof loader, loader), DL_RET_SUCCESS);
    ASSERT_EQ(cmd.DLRamGo(high, 0), DL_RET_SUCCESS);
    ASSERT_EQ(sim->CurrentMode(), mode);
  }
};

Bytes Pattern(std::size_t n, unsigned seed) {
  const std::string s = testsupport::Pattern(n, seed);
  return Bytes(s.begin(), s.end());
}

TEST_F(PhoneTest, BootRomIdentifiesThePhoneAndStartsARawLoader) {
  EXPECT_EQ(cmd.DLNop(), DL_RET_SUCCESS);
  PARAMS_S_TYPE params{};
  ASSERT_EQ(cmd.DLParamsReq(params), DL_RET_SUCCESS);
  EXPECT_EQ(params.chipCode, 47);
  EXPECT_EQ(params.maxWriteSize, 0x400);
  BBINFO_S_TYPE info{};
  ASSERT_EQ(cmd.DLGetBBinfo(info), DL_RET_SUCCESS);
  EXPECT_EQ(info.word[4], 0x1000000u);
  EXPECT_EQ(info.word[13], 0x20000u);
  file_versioninfo_s_type version;
  ASSERT_EQ(cmd.ReadFileVersionInfo(version), DL_RET_SUCCESS);
  EXPECT_STREQ(version.string[0].text, "SIMPHONE-1.0");
  EXPECT_EQ(cmd.DLVerifyVersion(0x0101), DL_RET_SUCCESS);
  BYTE count = 0;
  BYTE text[256] = {};
  ASSERT_EQ(cmd.DLSWVerReq(count, text), DL_RET_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), count), "SIMBOOT 1.0");

  // The loader goes to the 20-bit address of its load address, 0x1000000.
  Bytes loader = Pattern(4096, 3);
  // Written at 0x1000000 and started with DLRamGo(0x100, 0). The RAM read at offset 0 and
  // goAddress 0x1000000 show where it landed.
  ASSERT_EQ(cmd.DLWrite(0x1000000, static_cast<WORD>(loader.size()), loader.data()), DL_RET_SUCCESS);
  ASSERT_EQ(cmd.DLRamGo(0x100, 0), DL_RET_SUCCESS);
  EXPECT_EQ(sim->CurrentMode(), phonesim::Mode::RamLoader);
  EXPECT_EQ(cmd.DLRamNop(), DL_RET_SUCCESS);
  auto lock = sim->Lock();
  EXPECT_EQ(State().ram.Read(0, loader.size()), loader);
  EXPECT_EQ(State().goAddress, 0x1000000u);
  // Only the one DLVerifyVersion call is recorded.
  EXPECT_EQ(State().verifiedVersions, std::vector<std::uint16_t>{0x0101});
}

TEST_F(PhoneTest, RamLoaderWritesNorAndNandAndRestartsThePhone) {
  StartLoader(phonesim::Mode::RamLoader, 0x100);
  // The record read and sent back: the loader gets words 16 and 17 byte-reversed.
  BBINFO_S_TYPE info{};
  ASSERT_EQ(cmd.DLGetBBinfo(info), DL_RET_REFUSED);  // the boot ROM's command
  // Word i is 0x11223300 + i. Word 15 arrives unchanged as 0x1122330F, while 0x11223310 arrives as
  // 0x10332211 and 0x11223311 as 0x11332211.
  for (int i = 0; i < 18; ++i) info.word[i] = 0x11223300u + static_cast<DWORD>(i);
  ASSERT_EQ(cmd.DLRamSetBBinfo(info), DL_RET_SUCCESS);

  Bytes image = Pattern(20000, 1);
  ASSERT_EQ(cmd.DLRamErase(0x20000, 0x10000), DL_RET_SUCCESS);
  ASSERT_EQ(cmd.DLRamWrite(0x20000, static_cast<DWORD>(image.size()), image.data()), DL_RET_SUCCESS);
  // The length and sum are stored exactly as sent and checked after the restart.
  ASSERT_EQ(cmd.DLRamWriteChecksum(static_cast<DWORD>(image.size()), 0x12345678), DL_RET_SUCCESS);
  // The rebuild range is recorded as one pair and reads back erased at 0x300000.
  ASSERT_EQ(cmd.DLRamRebEFS(0x300000, 0x10000), DL_RET_SUCCESS);
  BYTE back[64] = {};
  DWORD got = 0;
  ASSERT_EQ(cmd.DLRamRead(0x20000, sizeof back, back, got), DL_RET_SUCCESS);
  EXPECT_EQ(Bytes(back, back + got), Bytes(image.begin(), image.begin() + 64));
  // Written over flash that was not erased: the phone keeps the AND of both.
  ASSERT_EQ(cmd.DLRamWrite(0x100000, 4, image.data()), DL_RET_SUCCESS);

  FLASH_INFO_TYPE flash;
  ASSERT_EQ(cmd.DLGetFlashInfo(flash), DL_RET_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(flash.name), "SIMNOR16");
  EXPECT_EQ(flash.kind, 24u);
  EXPECT_EQ(flash.words[2], 0x10000u);

  Bytes boot = Pattern(7168, 9);
  // Init opens a NAND area and Fin closes it, first for boot and then for the application. The
  // third Fin at 296 finds nothing open.
  ASSERT_EQ(cmd.DLNandBootInit(), DL_RET_SUCCESS);
  ASSERT_EQ(cmd.DLRamErase(0, 0x10000), DL_RET_SUCCESS);
  ASSERT_EQ(cmd.DLRamWrite32(0, static_cast<WORD>(boot.size()), boot.data()), DL_RET_SUCCESS);
  ASSERT_EQ(cmd.DLNandFin(), DL_RET_SUCCESS);
  ASSERT_EQ(cmd.DLNandAppInit(), DL_RET_SUCCESS);
  ASSERT_EQ(cmd.DLRamWrite32(0, 100, image.data()), DL_RET_SUCCESS);
  ASSERT_EQ(cmd.DLNandFin(), DL_RET_SUCCESS);
  EXPECT_EQ(cmd.DLNandFin(), DL_RET_REFUSED);  // nothing open any more

  // A refused write leaves the flash as it was.
  phonesim::Fault nak;
  // The fault is limited to the RAM loader and code 0x81, the write's code, so only the next write
  // is refused.
  nak.mode = phonesim::Mode::RamLoader;
  nak.code = 0x81;
  nak.kind = phonesim::FaultKind::ErrorReply;
  nak.reply = {0x03};
  sim->AddFault(nak);
  Bytes other(16, 0x00);
  EXPECT_EQ(cmd.DLRamWrite(0x20000, 16, other.data()), DL_RET_REFUSED);

  // The download state survives the restart, so the checks that follow see everything written
  // before it.
  ASSERT_EQ(cmd.DLRamReset(), DL_RET_SUCCESS);
  WaitForRestart();
  EXPECT_EQ(sim->CurrentMode(), phonesim::Mode::Diag);
  auto lock = sim->Lock();
  const phonesim::DownloadState& s = State();
  EXPECT_EQ(s.nor.Read(0x20000, image.size()), image);
  EXPECT_EQ(s.nor.Read(0x100000, 4), Bytes(4, 0x00));
  EXPECT_EQ(s.nor.Read(0x300000, 2), Bytes(2, 0xFF));
  EXPECT_EQ(s.efsRebuilds, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x300000, 0x10000}}));
  EXPECT_EQ(s.checksumLength, image.size());
  EXPECT_EQ(s.checksumSum, 0x12345678u);
  EXPECT_EQ(s.nandBoot.Read(0, boot.size()), boot);
  EXPECT_EQ(s.nandApp.Read(0, 100), Bytes(image.begin(), image.begin() + 100));
  EXPECT_EQ(s.bbinfoSets, 1);
  EXPECT_EQ(s.ReceivedWord(15), 0x1122330Fu);
  EXPECT_EQ(s.ReceivedWord(16), 0x10332211u);
  EXPECT_EQ(s.ReceivedWord(17), 0x11332211u);
  EXPECT_EQ(s.ramResets, 1);
}

TEST_F(PhoneTest, StreamingLoaderTakesTheHelloTablesAndImages) {
  {
    auto lock = sim->Lock();
    State().hello.blockSize = 0x400;
    State().hello.flashName = "K9F1G08";
    State().partitionInfo = B().fill(12, 0).le32(1).fill(16, 0).le32(0).le32(0x40);
  }
  StartLoader(phonesim::Mode::Streaming, 0x80);
  auto hello = std::make_unique<PARAMS_S_ML_TYPE>();
  std::memset(hello.get(), 0, sizeof *hello);
  ASSERT_EQ(cmd.MLDLRamNop(*hello), DL_RET_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(hello->flashId), "K9F1G08");
  DWORD blockSize;
  // The block size starts at byte 35 of head, which is not aligned, so it is copied out instead of
  // cast.
  std::memcpy(&blockSize, hello->head + 35, 4);
  EXPECT_EQ(blockSize, 0x400u);

  EXPECT_EQ(cmd.MLDLSecMode(1), DL_RET_SUCCESS);
  const BYTE table[] = {0xAA, 0x73, 0x01};
  const BYTE otherTable[] = {0xAA, 0x73, 0x02};
  EXPECT_EQ(cmd.MLDLPartTbl(sizeof table, 0, table), DL_RET_SUCCESS);
  // A second, different table without the override gets ALTERNATIVE. With override 1 it is taken,
  // and the state ends up holding otherTable with partitionOverride set.
  EXPECT_EQ(cmd.MLDLPartTbl(sizeof otherTable, 0, otherTable), DL_RET_ALTERNATIVE);
  EXPECT_EQ(cmd.MLDLPartTbl(sizeof otherTable, 1, otherTable), DL_RET_SUCCESS);
  // All-ones arguments are logged as an erase without an address, as streamErases[0] shows.
  EXPECT_EQ(cmd.MLDLEraseFlash(0xFFFFFFFF, 0xFFFFFFFF), DL_RET_SUCCESS);
  EXPECT_EQ(cmd.FormatFileSystem(), DL_RET_SUCCESS);

  // An image of type 5 with its header, in chunks of the block size.
  Bytes image = Pattern(2500, 5);
  const BYTE header[] = {1, 2, 3, 4};
  ASSERT_EQ(cmd.MLDLOpenMulti(5, header, sizeof header), DL_RET_SUCCESS);
  // 2500 bytes go out as 1024, 1024 and 452 at offsets 0, 0x400 and 0x800, leaving Gaps() empty.
  for (DWORD at = 0; at < image.size(); at += 0x400) {
    WORD n = static_cast<WORD>(std::min<std::size_t>(0x400, image.size() - at));
    ASSERT_EQ(cmd.MLDLStreamWrite(at, n, image.data() + at), DL_RET_SUCCESS);
  }
  // The refused chunk starts at 0, yet overlaps stays 0, so a refused write is not added to the
  // image.
  EXPECT_EQ(cmd.MLDLStreamWrite(0, 0x401, image.data()), DL_RET_REFUSED);  // over the block size
  ASSERT_EQ(cmd.MLDLClose(), DL_RET_SUCCESS);

  // A partition range, as the saved-image download opens them.
  BYTE info[512] = {};
  ASSERT_EQ(cmd.DLQueryPartitionInfo(info, sizeof info), DL_RET_SUCCESS);
  EXPECT_EQ(info[12], 1);
  EXPECT_EQ(info[36], 0x40);
  ASSERT_EQ(cmd.MLDLEraseFlash(0, 16), DL_RET_SUCCESS);
  // DWORD arguments pick the partition-range open. ImageOfPartition(10, 19) later finds the image
  // it opened.
  ASSERT_EQ(cmd.MLDLOpenMulti(DWORD{10}, DWORD{19}), DL_RET_SUCCESS);
  ASSERT_EQ(cmd.MLDLStreamWrite(0, 16, image.data()), DL_RET_SUCCESS);
  BYTE read[8] = {};
  // 0x800000 is where StartLoader wrote the loader for high 0x80.
  ASSERT_EQ(cmd.MLDLRead(0x800000, sizeof read, read), DL_RET_SUCCESS);
  EXPECT_EQ(read[0], 0x10);  // the loader's first byte in RAM

  ASSERT_EQ(cmd.MLDLRamReset(), DL_RET_SUCCESS);
  WaitForRestart();
  auto lock = sim->Lock();
  const phonesim::DownloadState& s = State();
  EXPECT_EQ(s.hellos, 1);
  EXPECT_EQ(s.securityMode, 1);
  EXPECT_EQ(s.partitionTable, Bytes(otherTable, otherTable + 3));
  EXPECT_TRUE(s.partitionOverride);
  ASSERT_EQ(s.streamErases.size(), 2u);
  EXPECT_FALSE(s.streamErases[0].hasAddress);
  EXPECT_EQ(s.streamErases[1].length, 16u);
  EXPECT_EQ(s.fileSystemFormats, 1);
  const phonesim::StreamedImage* typed = s.ImageOfType(5);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->header, Bytes(header, header + 4));
  EXPECT_EQ(typed->Assembled(), image);
  EXPECT_TRUE(typed->Gaps().empty());
  EXPECT_EQ(typed->overlaps, 0);
  EXPECT_TRUE(typed->closed);
  const phonesim::StreamedImage* partition = s.ImageOfPartition(10, 19);
  ASSERT_NE(partition, nullptr);
  EXPECT_EQ(partition->Assembled(), Bytes(image.begin(), image.begin() + 16));
  EXPECT_EQ(s.streamResets, 1);
}

}  // namespace
}  // namespace ferrel_test
