// The ISO-area worker's steps: detection of a diagnostic-mode phone with an
// ISO area, the RAM loader kept per phone type, and the space check.
#include <gtest/gtest.h>

#include "engine/worker/isodlthread.h"
#include "worker_fixture.h"

namespace workertest {
namespace {

using Lines = std::vector<std::string>;

class IsoSteps : public CISODLThread {
 public:
  using CISODLThread::CISODLThread;
  using CDownloadThread::OpenPort;
  using CISODLThread::CheckIsoSpace;
  using CISODLThread::Detect;
  using CISODLThread::FindRamFile;

  void SetArea(DWORD start, DWORD length, DWORD writeAddr) { iso_ = {1, start, length, writeAddr}; }
  void SetMsmType(const std::string& name) { msmType_ = name; }
  const std::string& MsmType() const { return msmType_; }
  const std::string& RamPath() const { return ramPath_; }
  const std::string& DlType() const { return dlType_; }
  const ISOPARTITIONINFO_S_TYPE& Area() const { return iso_; }
  double Planned() const { return progress_.Total(); }
  // A whole run as Start begins it, on the caller's thread.
  void RunHere() {
    BeforeStart();
    CISODLThread::Run();
  }

 protected:
  void Run() override {}
};

class IsoWorker : public WorkerFixture {
 public:
  std::shared_ptr<IsoSteps> Worker(const std::string& type = "UART") {
    auto w = std::make_shared<IsoSteps>("COM7", type, log.Mailbox());
    log.Watch(w.get());
    return w;
  }
};

TEST_F(IsoWorker, DetectionNeedsAPhoneInDiagnosticModeWithAnIsoArea) {
  struct Case {
    const char* name;
    phonesim::Mode mode;
    DWORD isoLength;
    bool found;
    Lines lines;
  } cases[] = {
      {"ISO area", phonesim::Mode::Diag, 0x10000, true,
       {"STATUS:Detecting phone...", "FOUNDPHONE", "GETESNMEID:a1000012345678", "GETVERSION:VX100A07",
        "GETTYPE:X100"}},
      {"no ISO area", phonesim::Mode::Diag, 0, false,
       {"STATUS:Detecting phone...", "FOUNDPHONE", "GETESNMEID:a1000012345678", "GETVERSION:VX100A07",
        "GETTYPE:X100", "ERROR:The software of Product donot support ISO!"}},
      // Only the diagnostic probe is tried.
      {"download mode", phonesim::Mode::BootRom, 0x10000, false, {"STATUS:Detecting phone...", "NOPHONE"}},
  };
  for (const Case& c : cases) {
    log.Clear();
    StartPhone(c.mode);
    {
      auto lock = sim->Lock();
      auto& d = sim->Model().diag;
      d.isoStart = 0x600000;
      d.isoLength = c.isoLength;
      d.isoWriteAddress = 0x601000;
    }
    auto w = Worker();
    ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
    EXPECT_EQ(w->Detect(), c.found ? 1 : 0) << c.name;
    EXPECT_EQ(log.Lines(), c.lines) << c.name;
    if (c.found) {
      const ISOPARTITIONINFO_S_TYPE area = w->Area();  // a packed record
      EXPECT_EQ(DWORD{area.start}, 0x600000u);
      EXPECT_EQ(DWORD{area.writeAddr}, 0x601000u);
      EXPECT_EQ(w->MsmType(), "MSM6500");  // chip code 47
      EXPECT_DOUBLE_EQ(w->Planned(), 0.45 * 1.02);  // no ISO image: loader, erase and restart only
      EXPECT_EQ(log.Progress(), (std::vector<LPARAM>{21}));
    }
    for (int code : sim->LoggedCodes()) EXPECT_NE(code, 0x06) << c.name;  // no download-mode ping
    sim->Stop();
  }
}

// A phone whose ISO area cannot be read has none, whatever the phone before
// it on the row had.
TEST_F(IsoWorker, ARunKeepsNothingOfThePreviousPhonesIsoArea) {
  StartPhone();
  auto w = Worker();
  w->RunHere();  // no RAM loader in the program folder
  Lines lines = log.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"ERROR:Can not find ram file!", "END"}));

  phonesim::Fault unknown;
  unknown.code = 0x4B;
  unknown.times = 0;
  unknown.kind = phonesim::FaultKind::ErrorReply;
  unknown.reply = {0x13, 0x4B};
  sim->AddFault(unknown);
  log.Clear();
  w->RunHere();
  lines = log.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"ERROR:The software of Product donot support ISO!", "END"}));
}

TEST_F(IsoWorker, TheRamLoaderIsKeptForLaterPhonesOfTheSameType) {
  for (const char* name : {"MSM6500_UART_NOR.bin", "MSM6500_UART.bin", "MSM6800_UART.bin", "MSM6800_USB.bin"}) {
    appDir.Write(std::string("Ram/") + name, "loader");
  }
  const std::string ram = appDir.Path() + "/Ram/";
  auto w = Worker("");
  w->SetMsmType("MSM6500");
  ASSERT_EQ(w->FindRamFile(), 1);
  EXPECT_EQ(w->RamPath(), ram + "MSM6500_UART.bin");  // no boot-block read: never the NOR loader
  EXPECT_EQ(w->DlType(), "UART");

  // The next run of the same type keeps it, even when the folder changed.
  std::remove((ram + "MSM6500_UART.bin").c_str());
  ASSERT_EQ(w->FindRamFile(), 1);
  EXPECT_EQ(w->RamPath(), ram + "MSM6500_UART.bin");

  // A phone of another type gets its own loader.
  w->SetMsmType("MSM6800");
  ASSERT_EQ(w->FindRamFile(), 1);
  EXPECT_EQ(w->RamPath(), ram + "MSM6800_UART.bin");
  EXPECT_TRUE(log.Lines().empty());

  w->SetMsmType("MSM7627");
  EXPECT_EQ(w->FindRamFile(), 0);
  EXPECT_EQ(log.Lines(), (Lines{"ERROR:Can not find ram file!"}));
  auto usb = Worker("USB ORVO");
  usb->SetMsmType("MSM6800");
  ASSERT_EQ(usb->FindRamFile(), 1);
  EXPECT_EQ(usb->RamPath(), ram + "MSM6800_USB.bin");
}

TEST_F(IsoWorker, TheImageMustFitFromTheWriteAddressToTheAreaEnd) {
  const char* tooLarge = "ERROR:The rom space(0.058594M) is not enough to download the file!";
  const char* noRoom = "ERROR:The rom space(0.000000M) is not enough to download the file!";
  struct Case {
    const char* name;
    DWORD start, length, writeAddr;
    std::size_t size;
    const char* error;  // empty: the image fits
  } cases[] = {
      {"exactly the room", 0x600000, 0x10000, 0x601000, 0xF000, ""},
      {"one byte more", 0x600000, 0x10000, 0x601000, 0xF001, tooLarge},
      {"write address at the start", 0x600000, 0x10000, 0x600000, 0x10000, ""},
      {"write address below the area", 0x600000, 0x10000, 0x5FF000, 1, noRoom},
      {"write address past the area", 0x600000, 0x10000, 0x611000, 1, noRoom},
      {"write address past the area, empty image", 0x600000, 0x10000, 0x611000, 0, noRoom},
      // The area's end lies beyond what 32 bits count: only the room up to
      // 4 GiB is addressable.
      {"area up to 4 GiB", 0xFFFF0000, 0x10000, 0xFFFF1000, 0xF000, ""},
      {"area past 4 GiB", 0xFFFF0000, 0x20000, 0xFFFF1000, 0xF001, tooLarge},
  };
  for (const Case& c : cases) {
    log.Clear();
    auto w = Worker();
    w->SetArea(c.start, c.length, c.writeAddr);
    w->SetISOFile(appDir.Write("image.iso", std::string(c.size, 'i')));
    EXPECT_EQ(w->CheckIsoSpace(), *c.error ? 0 : 1) << c.name;
    EXPECT_EQ(log.Lines(), *c.error ? Lines{c.error} : Lines{}) << c.name;
  }

  // Without an ISO job nothing is checked; with one, the file must be there.
  auto w = Worker();
  w->SetArea(0x600000, 0x10000, 0x611000);
  log.Clear();
  EXPECT_EQ(w->CheckIsoSpace(), 1);
  w->SetISOFile(appDir / "missing.iso");
  EXPECT_EQ(w->CheckIsoSpace(), 0);
  EXPECT_EQ(log.Lines(), (Lines{"ERROR:Can not find ISO file!"}));
}

}  // namespace
}  // namespace workertest
