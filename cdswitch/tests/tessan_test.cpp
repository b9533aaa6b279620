/*
 * Tests of the CD-ROM switch and its SCSI device layer. The pattern filter and the USB storage ids
 * are checked as plain functions. The switch and CIODevice run over FakeDrive, which records every
 * SG_IO request and answers from a scripted Reply, while drives are enumerated from a umockdev
 * fixture and config.ini is written to a temporary program folder. A virtual clock records the
 * pauses instead of sleeping, so tests compare the pause lists. The last test loads the built
 * library and calls its export over the real open and ioctl, with sgshim preloaded to log each
 * request.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <scsi/sg.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cdswitch/iodevice.h"
#include "cdswitch/switch.h"
#include "platform/dynlib.h"
#include "platform/timing.h"
#include "testing/support/mockdevices.h"
#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"


namespace {

using Bytes = std::vector<unsigned char>;

// The cases show how an IsUSBType entry becomes a pattern: its text from the fifth character on,
// so "USB PROD_USB_MODEM" gives "PROD_USB_MODEM", "USB_" gives the empty pattern and "USB" gives
// none. A name matches only when it contains a pattern, with case, and the maker's name in upper
// case.
TEST(CdromFilter, PatternsFromTheFifthCharacterAndTheMakersName) {
  const std::string orvo = "USBSTOR\\CDROM&VEN_ORVO&PROD_USB_MODEM&REV_2.31\\ORV0CD01";
  const std::string other = "USBSTOR\\CDROM&VEN_ACME&PROD_DVD_WRITER&REV_1.00\\DVD0001";
  struct Case {
    const char* what;
    std::vector<std::string> types;
    std::string name;
    bool match;
  } cases[] = {
      {"no entries", {}, orvo, false},
      {"pattern found", {"USB ORVO"}, orvo, true},
      {"pattern but no ORVO", {"USB VEN_ACME"}, other, false},
      {"ORVO only in lower case", {"USB orvo"}, "USBSTOR\\CDROM&VEN_orvo&PROD_X\\1", false},
      {"three characters give no pattern", {"USB"}, orvo, false},
      {"four characters give the empty pattern", {"USB_"}, orvo, true},
      {"empty pattern still needs ORVO", {"USB_"}, other, false},
      {"second entry matches", {"USB DISK", "USB PROD_USB_MODEM"}, orvo, true},
      {"patterns compare with case", {"USB prod_usb_modem"}, orvo, false},
  };
  // Each case goes through CdromPatterns and then MatchesCdromFilter; the label names a failing
  // case in the output.
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesCdromFilter(c.name, CdromPatterns(c.types)), c.match) << c.what;
  }
}

// Spaces, commas and backslashes in the vendor and product become underscores ("USB MODEM" gives
// "USB_MODEM", "X\\Y" gives "X_Y"); an empty revision leaves a bare "REV_".
TEST(CdromFilter, UsbStorageInstanceIds) {
  EXPECT_EQ(MakeUsbStorId("CDROM", "ORVO", "USB MODEM", "2.31", "ORV0CD01"),
            "USBSTOR\\CDROM&VEN_ORVO&PROD_USB_MODEM&REV_2.31\\ORV0CD01");
  EXPECT_EQ(MakeUsbStorId("DISK", "A,B", "X\\Y", "", "1-3"), "USBSTOR\\DISK&VEN_A_B&PROD_X_Y&REV_\\1-3");
}

// Releasing null must do nothing; a real service is still handed out afterwards and refuses an
// unknown device type.
TEST(ScsiService, ReleaseIgnoresNull) {
  ReleaseSCSIService(nullptr);
  IOInterface* service = GetSCSIService();
  ASSERT_NE(service, nullptr);
  EXPECT_FALSE(service->Open(7, ""));  // no such device type
  ReleaseSCSIService(service);
}

// A drive that records every request and answers as scripted.
class FakeDrive : public ScsiPort {
 public:
  // One recorded SG_IO call, taken from the header before the reply fields are written; dataOut is
  // filled only for to-device transfers.
  struct Request {
    Bytes cdb;
    int direction;
    unsigned length;
    unsigned timeoutMs;
    unsigned senseMax;
    Bytes dataOut;
  };
  // A scripted answer. A nonzero result makes Ioctl return -1 with errno set to error; otherwise
  // data, status and sense are copied into the caller's header and buffers.
  struct Reply {
    int result = 0;  // -1: the call fails with error
    int error = 0;
    Bytes data;      // what the drive sends; resid follows from it
    unsigned char status = 0;
    unsigned short host = 0;
    unsigned short driver = 0;
    Bytes sense;
  };

  // Records the path and returns openResult, so a test sets it to -1 to make the drive refuse to
  // open.
  int Open(const char* path) override {
    opened.push_back(path);
    return openResult;
  }
  // Checks that the caller uses the descriptor Open returned, the SG_IO request and the 'S'
  // interface id before recording and answering.
  int Ioctl(int fd, unsigned long request, void* arg) override {
    EXPECT_EQ(fd, openResult);
    EXPECT_EQ(request, static_cast<unsigned long>(SG_IO));
    auto* h = static_cast<sg_io_hdr_t*>(arg);
    EXPECT_EQ(h->interface_id, 'S');
    Request r{Bytes(h->cmdp, h->cmdp + h->cmd_len), h->dxfer_direction, h->dxfer_len, h->timeout, h->mx_sb_len, {}};
    if (h->dxfer_direction == SG_DXFER_TO_DEV) {
      auto* p = static_cast<unsigned char*>(h->dxferp);
      r.dataOut.assign(p, p + h->dxfer_len);
    }
    requests.push_back(r);
    // On a failing call no header field is written, so the caller sees only -1 and errno.
    if (reply.result != 0) {
      errno = reply.error;
      return -1;
    }
    // The copy is bounded by both the reply and the buffer: 20 bytes into an 8-byte buffer copy 8
    // with resid 0, and 3 bytes copy 3 with resid 5.
    size_t n = std::min<size_t>(reply.data.size(), h->dxfer_len);
    if (h->dxfer_direction == SG_DXFER_FROM_DEV && n > 0) std::memcpy(h->dxferp, reply.data.data(), n);
    // resid counts untransferred bytes only for reads; other directions report 0.
    h->resid = static_cast<int>(h->dxfer_direction == SG_DXFER_FROM_DEV ? h->dxfer_len - n : 0);
    h->status = reply.status;
    h->host_status = reply.host;
    h->driver_status = reply.driver;
    // Sense is cut to the caller's mx_sb_len, and sb_len_wr tells how much was written.
    h->sb_len_wr = static_cast<unsigned char>(std::min<size_t>(reply.sense.size(), h->mx_sb_len));
    if (h->sb_len_wr > 0) std::memcpy(h->sbp, reply.sense.data(), h->sb_len_wr);
    return 0;
  }
  void Close(int fd) override { closed.push_back(fd); }

  // The descriptor Open hands out by default; tests expect it back in closed.
  int openResult = 17;
  Reply reply;
  std::vector<std::string> opened;
  std::vector<Request> requests;
  std::vector<int> closed;
};

// A reply from a completed call: the data and status fields as given, with everything else zero.
FakeDrive::Reply Answer(Bytes data, unsigned char status = 0, unsigned short host = 0, unsigned short driver = 0,
                        Bytes sense = {}) {
  return FakeDrive::Reply{0, 0, std::move(data), status, host, driver, std::move(sense)};
}
// A reply whose ioctl call itself fails with error.
FakeDrive::Reply CallFails(int error) { return FakeDrive::Reply{-1, error, {}, 0, 0, 0, {}}; }

// Drives found through udev under umockdev; the program folder holds the
// configuration.
class Drives : public ::testing::Test {
 protected:
  // Skips, rather than fails, when the mock device layer reports a reason it cannot run. The
  // default configuration holds one pattern.
  void SetUp() override {
    if (std::string why = mock.Unavailable(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    ASSERT_TRUE(mock.Load(FIXTURE_DIR "cdroms.umockdev", error)) << error;
    Configure("[DEVICEINFO]\nIsUSBSize=1\nIsUSBType1=USB ORVO\n");
  }
  // Rewrites config.ini in the program folder; the tests rely on each later switch reading it
  // again.
  void Configure(const std::string& text) { program.Write("config.ini", text); }

  testsupport::TempDir program;
  testsupport::TempDir ports;
  // Built from program.Path(), so program must stay declared before appDir; portDir likewise
  // depends on ports.
  testsupport::ScopedAppDir appDir{program.Path()};
  testsupport::ScopedEnv portDir{"PARVO_PORT_DIR", ports.Path()};
  FakeDrive drive;
  plat::VirtualClock clock;
  testsupport::MockDevices mock;
};

// The matching drive gets the same 6-byte command three times with no data, a 3000 ms timeout and
// a 32-byte sense buffer, and is then closed once.
TEST_F(Drives, SwitchSendsTheVendorCommandThreeTimesToTheFirstMatchingDrive) {
  plat::ScopedTiming timing(clock);
  SwitchCdromToPorts(drive);
  // sg0 is another maker's drive and sg3 an ORVO disk: the first ORVO
  // CD-ROM in enumeration order is sg1, not sg2.
  EXPECT_EQ(drive.opened, std::vector<std::string>{"/dev/sg1"});
  ASSERT_EQ(drive.requests.size(), 3u);
  for (const auto& r : drive.requests) {
    EXPECT_EQ(r.cdb, (Bytes{0x9F, 0x01, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(r.direction, SG_DXFER_NONE);
    EXPECT_EQ(r.length, 0u);
    EXPECT_EQ(r.timeoutMs, 3000u);
    EXPECT_EQ(r.senseMax, 32u);
  }
  // One 500 ms pause follows each of the three sends.
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{500, 500, 500}));
  EXPECT_EQ(drive.closed, std::vector<int>{17});
}

// An empty config, an entry count of 0 that leaves IsUSBType1 unread, and a pattern no CD-ROM
// carries each end before any drive is opened.
TEST_F(Drives, NothingIsSentWithoutAMatchOrAnOpenDrive) {
  plat::ScopedTiming timing(clock);
  for (const char* config : {"", "[DEVICEINFO]\nIsUSBSize=0\nIsUSBType1=USB ORVO\n",
                             "[DEVICEINFO]\nIsUSBSize=1\nIsUSBType1=USB VEN_ACME\n"}) {
    Configure(config);
    FakeDrive idle;
    SwitchCdromToPorts(idle);
    EXPECT_TRUE(idle.opened.empty()) << config;
    EXPECT_TRUE(idle.requests.empty()) << config;
  }
  // None of these three runs pauses.
  EXPECT_TRUE(clock.Pauses().empty());

  // A drive that matches but does not open: the call ends quietly, the
  // refused write pauses 10 ms, nothing reaches the drive.
  Configure("[DEVICEINFO]\nIsUSBSize=1\nIsUSBType1=USB ORVO\n");
  // The drive matches the filter but its open fails.
  drive.openResult = -1;
  SwitchCdromToPorts(drive);
  EXPECT_EQ(drive.opened, std::vector<std::string>{"/dev/sg1"});
  EXPECT_TRUE(drive.requests.empty());
  EXPECT_TRUE(drive.closed.empty());
  EXPECT_EQ(clock.Pauses(), std::vector<DWORD>{10});
}

// Open picks the device by its type number: 0 a disk (sg3), 1 a CD-ROM (sg1), 2 a serial port; the
// name argument does not change the choice.
TEST_F(Drives, DevicesOfEachTypeAreFoundByTheirNames) {
  CIODevice disk(drive);
  EXPECT_TRUE(disk.Open(0, "ignored"));
  EXPECT_EQ(disk.Record().devicePath, "/dev/sg3");
  EXPECT_EQ(disk.Record().instanceId, "USBSTOR\\DISK&VEN_ORVO&PROD_STORAGE&REV_2.31\\ORV0D001");
  EXPECT_TRUE(disk.Open(1, ""));  // a second Open closes the first drive
  EXPECT_EQ(disk.Record().instanceId, "USBSTOR\\CDROM&VEN_ORVO&PROD_USB_MODEM&REV_2.31\\ORV0CD01");
  // The second Open closed descriptor 17 from the first.
  EXPECT_EQ(drive.closed, std::vector<int>{17});
  CIODevice ports(drive);
  EXPECT_FALSE(ports.Open(2, ""));  // no serial port here carries the maker's name
}

// Replies that carry status, host or driver errors are compared with how many tries Read makes and
// what it leaves in the buffer. Sense data and a busy status fail at once; an empty reply, host
// and driver errors and EIO are tried three times; EINVAL once. A good short read leaves zeros
// after its data, an empty reply leaves the buffer zeroed, and other failures leave it untouched.
TEST_F(Drives, CommandResults) {
  plat::ScopedTiming timing(clock);
  CIODevice device(drive);
  ASSERT_TRUE(device.Open(1, ""));
  const unsigned char inquiry[6] = {0x12, 0, 0, 0, 16, 0};
  const Bytes fixedSense = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x00};
  const Bytes descriptorSense = {0x72, 0x02, 0x3A, 0x00};
  const Bytes noError = {0x70, 0, 0x00, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x00, 0x00};
  struct Case {
    const char* what;
    FakeDrive::Reply reply;
    bool ok;
    size_t tries;
    Bytes buffer;  // the caller's 8 bytes afterwards
  } cases[] = {
      {"short read", Answer({'A', 'B', 'C'}, 0, 0, 0, noError), true, 1, {'A', 'B', 'C', 0, 0, 0, 0, 0}},
      {"long read is cut to the buffer", Answer(Bytes(20, 'x')), true, 1, Bytes(8, 'x')},
      {"fixed-format sense", Answer({'A'}, 2, 0, 8, fixedSense), false, 1, Bytes(8, 0xEE)},
      {"descriptor-format sense", Answer({'A'}, 2, 0, 8, descriptorSense), false, 1, Bytes(8, 0xEE)},
      {"busy without sense", Answer({'A'}, 0x08), false, 1, Bytes(8, 0xEE)},
      {"no data", Answer({}), false, 3, Bytes(8, 0)},
      {"host cannot reach the drive", Answer({'A'}, 0, 0x01), false, 3, Bytes(8, 0xEE)},
      {"driver time-out", Answer({'A'}, 0, 0, 0x06), false, 3, Bytes(8, 0xEE)},
      {"I/O error", CallFails(EIO), false, 3, Bytes(8, 0xEE)},
      {"refused call", CallFails(EINVAL), false, 1, Bytes(8, 0xEE)},
  };
  for (const auto& c : cases) {
    drive.requests.clear();
    drive.reply = c.reply;
    Bytes buffer(8, 0xEE);
    // Read takes the CDB with its length and an 8-byte buffer, so every request asks for 8 bytes
    // from the device.
    EXPECT_EQ(device.Read(inquiry, sizeof inquiry, buffer.data(), 8), c.ok) << c.what;
    EXPECT_EQ(drive.requests.size(), c.tries) << c.what;
    EXPECT_EQ(buffer, c.buffer) << c.what;
    ASSERT_FALSE(drive.requests.empty());
    EXPECT_EQ(drive.requests[0].direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(drive.requests[0].length, 8u);
  }

  // A write carries its data; a command that does not fit is refused
  // before it reaches the drive.
  drive.requests.clear();
  drive.reply = Answer({});
  const unsigned char write10[10] = {0x2A};
  const Bytes payload = {1, 2, 3, 4};
  // The last argument is a timeout in seconds: 9 reaches the drive as 9000 ms.
  EXPECT_TRUE(device.Write(write10, sizeof write10, payload.data(), 4, 9));
  ASSERT_EQ(drive.requests.size(), 1u);
  EXPECT_EQ(drive.requests[0].direction, SG_DXFER_TO_DEV);
  EXPECT_EQ(drive.requests[0].dataOut, payload);
  EXPECT_EQ(drive.requests[0].timeoutMs, 9000u);
  // A 17-byte CDB and a transfer one byte past 64 KiB are refused before any ioctl, in both
  // directions.
  const unsigned char tooLong[17] = {};
  Bytes big(65537);
  // Cleared so only the pauses of the refused calls below are compared.
  clock.Clear();
  EXPECT_FALSE(device.Write(tooLong, sizeof tooLong, nullptr, 0));
  EXPECT_FALSE(device.Write(write10, sizeof write10, big.data(), 65537));
  EXPECT_FALSE(device.Read(write10, sizeof write10, big.data(), 65537));
  EXPECT_EQ(drive.requests.size(), 1u);
  // The refused Read adds no pause.
  EXPECT_EQ(clock.Pauses(), (std::vector<DWORD>{10, 10}));  // each failed write
}

// The library as the main frame loads it, with the shipped config.ini, over
// the real open and ioctl calls; the preloaded sgshim plays the drive.
TEST_F(Drives, LibrarySwitchesThroughTheRealIoctl) {
  // The preloaded shim exports sgshim_active; without it the real ioctl would reach no drive.
  if (!dlsym(RTLD_DEFAULT, "sgshim_active")) GTEST_SKIP() << "sgshim is not preloaded; skipped";
  // An empty path points the library at the program folder, whose shipped config.ini it reads.
  testsupport::ScopedAppDir shipped("");  // the library reads config.ini of the program folder
  testsupport::TempDir dir;
  const std::string log = dir / "sg.log";
  std::string text;
  {
    // The CD-ROM node that the filter picks in the fixture, so its open returns the shim's
    // descriptor.
    testsupport::ScopedEnv device("SGSHIM_DEVICE", "/dev/sg1");
    testsupport::ScopedEnv sgLog("SGSHIM_LOG", log);
    HMODULE tessan = plat::LoadAppLibrary("Tessan.dll");
    ASSERT_NE(tessan, nullptr) << plat::LastLibraryError();
    auto change = reinterpret_cast<void (*)()>(plat::GetProcAddress(tessan, "ChangeCDROM2Port"));
    ASSERT_NE(change, nullptr);
    change();
    // The scope ends here, so both variables are restored before the log is read.
    plat::FreeLibrary(tessan);
  }
  ASSERT_TRUE(testsupport::ReadFile(log, text));
  // The format sgshim writes for each SG_IO call; three identical lines mean three sends of the
  // same command.
  const std::string line = "cdb=9f0100000000 dir=" + std::to_string(SG_DXFER_NONE) + " len=0 timeout=3000 sense=32\n";
  EXPECT_EQ(text, line + line + line);
}

}  // namespace
