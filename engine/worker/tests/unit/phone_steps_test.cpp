// Detection, identity, the MSM type choice and the switch to the downloader,
// against the simulated phone's diagnostic side.
#include <gtest/gtest.h>

#include "platform/porttable.h"
#include "testing/support/pty.h"
#include "worker_fixture.h"

namespace workertest {
namespace {

using Lines = std::vector<std::string>;
using Pauses = std::vector<DWORD>;

// Builds a fault on every request with the given command code: times is 0 and occurrence keeps its
// default, so every such request meets it. The offline test below relies on this to see ten
// refused rounds.
phonesim::Fault Always(int code, phonesim::FaultKind kind, phonesim::Bytes reply = {}) {
  phonesim::Fault f;
  f.code = code;
  f.times = 0;
  f.kind = kind;
  f.reply = std::move(reply);
  return f;
}

// A phone in diagnostic mode without item 1943, so the worker takes it by its ESN. It has a
// software version, chip code 200, and a build text whose first word names 7625.
class PhoneSteps : public WorkerFixture {
 public:
  void SetUp() override {
    StartPhone();
    auto lock = sim->Lock();
    auto& d = sim->Model().diag;
    // Without item 1943 the phone counts as an ESN phone. AnMeidPhoneIsShownByItsMeid puts the
    // item back to get the MEID path.
    d.nv.erase(1943);
    d.esn = 0x0012ABCD;
    d.swVersion = "VX100A07";
    d.chipCode = 200;
    d.buildText = "X7625 V1.07";
  }
};

// Detection in diagnostic mode reports, in order, the found phone, its identity, its version and
// the first word of its build text. It also picks the MSM type and tells the phone to stop
// logging.
TEST_F(PhoneSteps, DetectionInDiagnosticModeReadsTheIdentityAndPlans) {
  auto w = MakeWorker();
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  EXPECT_EQ(w->Detect(), 1);
  EXPECT_EQ(log.Lines(), (Lines{"STATUS:Detecting phone...", "FOUNDPHONE", "GETESNMEID:0x0012ABCD",
                                "GETVERSION:VX100A07", "GETTYPE:X7625"}));
  // 0.1 / 0.55 = 0.18..., reported as a whole percent: 18.
  EXPECT_EQ(log.Progress(), (std::vector<LPARAM>{18}));  // 0.1 of 0.55
  EXPECT_EQ(w->ChipCode(), "200");
  EXPECT_EQ(w->MsmType(), "MSM7625");  // the build text names 7625
  EXPECT_EQ(clock.Pauses(), (Pauses{500}));
  // The phone was told to stop logging.
  auto lock = sim->Lock();
  EXPECT_EQ(sim->Model().diag.logMask, 0u);
  EXPECT_EQ(sim->Model().diag.messageLevel, 255);
  EXPECT_EQ(sim->Model().diag.logMaskEx, std::vector<std::uint8_t>(26, 0));
  EXPECT_EQ(sim->Model().diag.eventReport, 0);
}

TEST_F(PhoneSteps, AnMeidPhoneIsShownByItsMeid) {
  {
    auto lock = sim->Lock();
    sim->Model().diag.nv[1943] = Cell(0xA1000012345678);
  }
  auto w = MakeWorker();
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  ASSERT_EQ(w->Detect(), 1);
  EXPECT_EQ(log.Lines()[2], "GETESNMEID:a1000012345678");
  EXPECT_EQ(w->GetESNMEID(), "a1000012345678");
}

TEST_F(WorkerFixture, NoPhoneAnsweringEndsDetectionWithNoPhone) {
  testsupport::PtyPair silent;
  plat::PortTable(ports.Path()).Link("COM9", silent.SlavePath());
  // Caps each wait for a reply at 30 ms, so the unanswered tries run quickly against the silent
  // port.
  clock.ioCapMs = 30;
  auto w = MakeWorker("COM9");
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  EXPECT_EQ(w->Detect(), 0);
  EXPECT_EQ(log.Lines(), (Lines{"STATUS:Detecting phone...", "NOPHONE"}));
  // The first two groups (500 and three 50s, twice) are the status and version tries seen in the
  // boot ROM test. The three 100s are pings that get no answer before NOPHONE.
  EXPECT_EQ(clock.Pauses(), (Pauses{500, 50, 50, 50, 500, 50, 50, 50, 100, 100, 100}));
}

// In boot ROM mode there is no diagnostic side. The chip code comes from parameter 4, and the
// version text "M7625-1.0" leads to MSM7625. The identity stays all zero.
TEST_F(WorkerFixture, DetectionInDownloadModeTakesTheChipCodeAndVersionTextFromTheBootRom) {
  StartPhone(phonesim::Mode::BootRom);
  {
    auto lock = sim->Lock();
    sim->Model().download.params[4] = 200;  // MSM7627 or MSM7625
    sim->Model().download.softwareVersion = "M7625-1.0";
  }
  auto w = MakeWorker();
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  EXPECT_EQ(w->Detect(), 1);
  EXPECT_EQ(log.Lines(), (Lines{"STATUS:Detecting phone...", "FOUNDPHONE"}));
  EXPECT_EQ(w->ChipCode(), "200");
  EXPECT_EQ(w->MsmType(), "MSM7625");
  EXPECT_EQ(w->GetESNMEID(), "0x00000000");
  // Status and version tries, then the ping that answers.
  EXPECT_EQ(clock.Pauses(), (Pauses{500, 50, 50, 50, 500, 50, 50, 50}));
}

// Picks one entry from a comma-separated list, trimming spaces around each. A one-entry list gives
// that entry whatever the search text; an empty list gives nothing. Otherwise only seven-character
// entries count, and the first in list order whose last four characters appear in the search text
// wins. With no match, the first entry is taken.
TEST(PickMsmType, Table) {
  struct Case {
    const char* list;
    const char* search;
    const char* picked;
  } cases[] = {
      {"MSM6085", "anything", "MSM6085"},
      {"", "X7625", ""},
      {"MSM7627, MSM7625", "X7625 V1", "MSM7625"},
      {"MSM7627, MSM7625", "", "MSM7627"},
      {"MSM7627, MSM7625", "X8650", "MSM7627"},
      {"MSM7627, MSM7625", "X8625", "MSM7627"},  // the last three characters are not enough
      {" MSM7627 ,  MSM7625 ", "7625", "MSM7625"},
      {"MSM7627, QSD86500", "6500", "MSM7627"},  // only 7-character entries count
      {"MSM7627, MSM7625, MSM8625", "8625 7625", "MSM7625"},  // the first match wins
      {"MSM7627,", "7627", "MSM7627"},
  };
  // Example: "MSM7627, MSM7625, MSM8625" with "8625 7625" gives MSM7625. MSM7627 finds no "7627",
  // MSM7625 finds "7625", and MSM8625 is never reached.
  for (const Case& c : cases) EXPECT_EQ(PickMsmType(c.list, c.search), c.picked) << c.list << " / " << c.search;
}

TEST_F(PhoneSteps, GoingOfflineWaitsForTheOfflineStatus) {
  auto w = MakeWorker();
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  w->SetMsmType("MSM7625");
  // A type that goes offline pauses 200 ms, sends the request, then pauses 100 and 1000 ms once
  // the phone reports offline.
  EXPECT_EQ(w->GoOffline(), 1);
  EXPECT_EQ(clock.Pauses(), (Pauses{200, 100, 1000}));
  EXPECT_EQ(log.Lines(), (Lines{"STATUS:Change to offline mode..."}));

  // A type that must not go offline is not sent.
  log.Clear();
  clock.Clear();
  w->SetMsmType("MSM6055");
  EXPECT_EQ(w->GoOffline(), 1);
  EXPECT_TRUE(clock.Pauses().empty());
  EXPECT_TRUE(log.Lines().empty());
}

// Every offline request is refused with the error reply, so the phone never reports offline.
TEST_F(PhoneSteps, APhoneThatStaysOnlineFailsAfterTenRounds) {
  sim->AddFault(Always(0x29, phonesim::FaultKind::ErrorReply, {0x13, 0x29}));
  auto w = MakeWorker();
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  w->SetMsmType("MSM7625");
  EXPECT_EQ(w->GoOffline(), 0);
  Pauses expected{200};
  // One 200 ms pause first, then ten rounds of 100 ms and three 1000 ms waits: 41 pauses in all
  // before the failure.
  for (int i = 0; i < 10; ++i) expected.insert(expected.end(), {100, 1000, 1000, 1000});
  EXPECT_EQ(clock.Pauses(), expected);
  EXPECT_EQ(log.Lines(), (Lines{"STATUS:Change to offline mode...", "ERROR:Change to offline mode fail!"}));
}

// The reply byte 0x03 to the switch request is taken as the phone already being in the downloader.
// That counts as success after a single 100 ms pause.
TEST_F(PhoneSteps, APhoneAlreadyInTheDownloaderCountsAsSwitched) {
  sim->AddFault(Always(0x3A, phonesim::FaultKind::ErrorReply, {0x03}));
  auto w = MakeWorker();
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  EXPECT_EQ(w->RequestDownloader(), 1);
  EXPECT_EQ(w->AlreadyInDownloader(), 1);
  EXPECT_EQ(clock.Pauses(), (Pauses{100}));
  EXPECT_EQ(log.Lines(), (Lines{"STATUS:Switch to download..."}));
}

// Each of the ten unanswered switch requests is followed by a 100 ms pause; after the tenth the
// switch fails.
TEST_F(PhoneSteps, ASwitchThatIsNeverAnsweredFailsAfterTenTries) {
  sim->AddFault(Always(0x3A, phonesim::FaultKind::NoReply));
  auto w = MakeWorker();
  ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
  EXPECT_EQ(w->RequestDownloader(), 0);
  EXPECT_EQ(clock.Pauses(), Pauses(10, 100));
  EXPECT_EQ(log.Lines(), (Lines{"STATUS:Switch to download...", "ERROR:Switch to download mode fail!"}));
}

// After the switch to the downloader: a multi-image phone comes back on a new
// port and is always reopened; another phone keeps its port when the boot ROM
// answers the ping.
TEST_F(WorkerFixture, ThePortIsKeptOrReopenedAfterTheSwitch) {
  // The phone starts in boot ROM mode, so the ping (0x06) goes to the downloader side.
  StartPhone(phonesim::Mode::BootRom);
  struct Case {
    const char* dlType;
    bool silent;  // the boot ROM does not answer the ping
    Pauses pauses;
    std::vector<int> codes;  // what the phone was sent
  } cases[] = {
      {"", false, {}, {0x06}},
      {"MULTI", false, {7000, 3000}, {}},
      {"multi", false, {7000, 3000}, {}},
      {"", true, {100, 100, 100, 7000, 3000}, {0x06, 0x06, 0x06}},
  };
  for (const Case& c : cases) {
    // The trace names the case, since the two answering cases with an empty and a multi type
    // differ only in their outcome.
    SCOPED_TRACE(std::string(c.dlType) + (c.silent ? " silent" : " answering"));
    auto w = MakeWorker();
    DownloadParam p;
    p.baud = 115200;
    p.dlType = c.dlType;
    w->SetParams(p);
    ASSERT_EQ(w->OpenPort(115200, 0, 8, 0), 1);
    sim->ClearFaults();
    if (c.silent) {
      // Limited to boot ROM mode, so the fault silences only the downloader's ping.
      phonesim::Fault silent = Always(0x06, phonesim::FaultKind::NoReply);
      silent.mode = phonesim::Mode::BootRom;
      sim->AddFault(silent);
    }
    sim->ClearLog();
    clock.Clear();
    // In every case the worker ends with an open port. It either keeps the one that answered the
    // ping, or waits 7000 and 3000 ms and reopens, after three unanswered pings or at once for a
    // multi type in any letter case.
    EXPECT_EQ(w->ReconnectAfterSwitch(), 1);
    EXPECT_EQ(clock.Pauses(), c.pauses);
    EXPECT_EQ(sim->LoggedCodes(), c.codes);
    EXPECT_NE(w->Port(), nullptr);
    w->ClosePort();
  }
}

// A multi download type, in any letter case, picks Mirrow whatever the chip and flash kind. Among
// the cases with an empty type, chip 154 or 155 with flash kind 0 or 3 picks Pellik, and the other
// chip and kind pairs pick Lathen. The USB and UART cases also pick Lathen.
TEST(ChoosePlugin, Matrix) {
  struct Case {
    const char* dlType;
    const char* chip;
    DWORD flashKind;
    FlashPlugin plugin;
  } cases[] = {
      {"MULTI", "154", 0, FlashPlugin::Mirrow},  {"multi", "", 1, FlashPlugin::Mirrow},
      {"", "154", 0, FlashPlugin::Pellik},       {"", "155", 3, FlashPlugin::Pellik},
      {"", "154", 1, FlashPlugin::Lathen},       {"", "47", 0, FlashPlugin::Lathen},
      {"USB", "155", 1, FlashPlugin::Lathen},    {"UART", "", 0, FlashPlugin::Lathen},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePlugin(c.dlType, c.chip, c.flashKind), c.plugin) << c.dlType << " " << c.chip << " " << c.flashKind;
  }
}

}  // namespace
}  // namespace workertest
