// Whole operations with the modem side: the modem-side library downloads a
// multi-image set into the simulated phone on a pseudo-terminal with the
// plug-ins of the build's program folder, asks it to reboot into fastboot,
// and the fastboot library then flashes the simulated fastboot device that
// appears on the simulated USB bus.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dualtool/tests/window.h"
#include "modemlib/tests/modem_fixture.h"
#include "testing/fbdevice/usb_adapter.h"

namespace {

using phonesim::Mode;
using vantoreltest::Framed;
using vantoreltest::kBlack;
using vantoreltest::kBlue;
using vantoreltest::kGreen;
using vantoreltest::kRed;
using vantoreltest::Log;
using vantoreltest::LogLine;

const LogLine kOkay{"OKAY\n", kBlack};

class ModemStage : public modemtest::ModemRuns {
 protected:
  ModemStage() {
    LinkPlugins({"Mirrow"});
    w.SetPort("COM7");
    w.Open();
  }
  ~ModemStage() override {
    stopWatch = true;
    if (watcher.joinable()) watcher.join();
  }

  // Chooses the modem side with the set's folder, without its separator.
  void ChooseModemSide() {
    w.Click(1018);
    std::string folder = WriteSet();
    folder.pop_back();
    w.Type(1020, QString::fromStdString(folder));
  }

  // Plugs the fastboot device in once the phone has been asked to reboot
  // into fastboot.
  void FastbootAfterReboot(workertest::Bench& b) {
    watcher = std::thread([this, &b] {
      while (!stopWatch) {
        {
          auto lock = b.sim->Lock();
          if (b.sim->Model().diag.fastbootReboots > 0) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (!stopWatch) fbdevice::PlugIn(w.Bus(), device);
    });
  }

  // Plugs in a device of another vendor, which every search for a fastboot
  // device opens and passes over; its name.
  std::string PlugInStranger() {
    usbapi::SimInterfaceDesc other;
    other.vendorId = 0x1234;
    return fbdevice::PlugIn(w.Bus(), stranger, other);
  }

  void Begin() {
    w.Click(1016);
    ASSERT_TRUE(w.WaitIdle());
  }

  // The lines between the operation's begin and the modem side's last line.
  Log ModemPart(const std::string& last) {
    Log lines = w.LogLines();
    Log part;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      part.push_back(lines[i]);
      if (lines[i].text.toStdString() == last) break;
    }
    return part;
  }

  vantoreltest::Window w{appDir.Path()};
  fbdevice::Device device;
  fbdevice::Device stranger;
  std::thread watcher;
  std::atomic<bool> stopWatch{false};
};

TEST_F(ModemStage, TheModemSideThenTheApplicationSideOfOnePhone) {
  workertest::Bench& b = AddPhone(7, Mode::Diag, modemtest::MultiPhone);
  ChooseModemSide();
  w.Check(1023)->setChecked(true);
  const std::string boot(1500, 'b');
  w.Check(1004)->setChecked(true);
  w.Type(1005, QString::fromStdString(files.Write("boot.img", boot)));
  w.Check(1034)->setChecked(true);
  FastbootAfterReboot(b);
  Begin();

  const Log lines = w.LogLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], (LogLine{"Arm9 Download Begin", kBlue}));
  const Log modem = ModemPart("Arm9 Download : success");
  ASSERT_EQ(modem.back(), (LogLine{"Arm9 Download : success", kBlue})) << "the modem side succeeded";
  // Between them the phone's status texts in black. The page reads the
  // current text when it takes a message, so which texts show depends on
  // when it looks (the modem-side library's own tests check them).
  EXPECT_GT(modem.size(), 2u);
  for (std::size_t i = 1; i + 1 < modem.size(); ++i) {
    EXPECT_EQ(modem[i].color, kBlack) << modem[i].text.toStdString();
    EXPECT_FALSE(modem[i].text.isEmpty());
  }
  EXPECT_LT(modem.size(), 60u) << "repeated progress lines are merged";

  Log tail(lines.begin() + static_cast<std::ptrdiff_t>(modem.size()) + 1, lines.end());
  EXPECT_EQ(tail, (Log{{"Arm11 Operation:", kBlue},
                       {"erasing 'recovery'... ", kBlack}, kOkay,
                       {"sending 'boot' (1 KB)... ", kBlack}, kOkay,
                       {"writing 'boot'... ", kBlack}, kOkay,
                       {"rebooting... ", kBlack}, {"\n", kBlack},
                       {"--------Operation End--------", kBlack},
                       {"The result is : SUUCESS!", kGreen}, {"", kGreen}}));

  auto lock = b.sim->Lock();
  const auto& model = b.sim->Model();
  EXPECT_EQ(model.diag.fastbootReboots, 1);
  for (const char* image : {"amss.mbn", "apps.mbn"}) {
    const auto* file = std::find_if(std::begin(modemtest::kSetFiles), std::end(modemtest::kSetFiles),
                                    [&](const modemtest::SetFile& f) { return std::string(f.name) == image; });
    const phonesim::StreamedImage* streamed = model.download.ImageOfType(file->type);
    ASSERT_NE(streamed, nullptr) << image;
    std::string bytes;
    testsupport::ReadFile(set.at(image), bytes);
    EXPECT_EQ(streamed->Assembled(), workertest::Bytes(bytes)) << image;
  }
  EXPECT_EQ(device.Commands(),
            (std::vector<std::string>{"erase:recovery", "download:000005dc", "flash:boot", "reboot"}));
  EXPECT_EQ(w.Page().CurrentArm9()->GetProduct(), "M6085") << "the modem side's texts stay after the run";
}

TEST_F(ModemStage, AFailedModemDownloadEndsTheRunBeforeTheApplicationSide) {
  ChooseModemSide();  // COM7 has no phone
  w.Check(1013)->setChecked(true);
  Begin();
  const Log lines = w.LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], (LogLine{"Arm9 Download Begin", kBlue}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), LogLine{"Can not open port!", kRed}), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), LogLine{"Arm11 Operation:", kBlue}), lines.end());
  const Log end(lines.end() - 3, lines.end());
  EXPECT_EQ(end, (Log{{"--------Operation End--------", kBlack}, {"The result is : FAIL!", kRed}, {"", kRed}}));
}

// With the modem side alone the run's result is the modem download's: no
// fastboot device is looked for and the phone is not asked to reboot.
TEST_F(ModemStage, TheModemSideAloneEndsWithTheModemDownload) {
  workertest::Bench& b = AddPhone(7, Mode::Diag, modemtest::MultiPhone);
  const std::string name = fbdevice::PlugIn(w.Bus(), device);
  ChooseModemSide();
  Begin();
  const Log lines = w.LogLines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], (LogLine{"Arm9 Download Begin", kBlue}));
  const Log end(lines.end() - 4, lines.end());
  EXPECT_EQ(end, (Log{{"Arm9 Download : success", kBlue},
                      {"--------Operation End--------", kBlack},
                      {"The result is : SUUCESS!", kGreen},
                      {"", kGreen}}));
  EXPECT_EQ(w.Bus().Opens(name), 0);
  EXPECT_TRUE(device.Commands().empty());
  auto lock = b.sim->Lock();
  EXPECT_EQ(b.sim->Model().diag.fastbootReboots, 0);
}

// No fastboot device at the first poll and the phone refuses the reboot:
// the modem-side library's error shows, and no further poll is made.
TEST_F(ModemStage, ARefusedRebootIntoFastbootFailsAfterOnePoll) {
  workertest::Bench& b = AddPhone(7, Mode::Diag, modemtest::MultiPhone);
  constexpr int kDiagSubsystem = 0x4B;
  phonesim::Fault refuse;
  refuse.code = kDiagSubsystem;
  refuse.times = 0;
  refuse.kind = phonesim::FaultKind::ErrorReply;
  refuse.reply = {0x13, kDiagSubsystem};
  b.sim->AddFault(refuse);
  const std::string strangerName = PlugInStranger();
  w.Check(1034)->setChecked(true);
  Begin();
  EXPECT_EQ(w.LogLines(), Framed({{"Enter fastboot fail!", kRed}}, false));
  EXPECT_EQ(w.Bus().Opens(strangerName), 1);
}

// The phone reboots into fastboot but no fastboot device comes: 60 polls,
// then "No device.".
TEST_F(ModemStage, NoFastbootDeviceAfterTheRebootIsNoDevice) {
  workertest::Bench& b = AddPhone(7, Mode::Diag, modemtest::MultiPhone);
  const std::string strangerName = PlugInStranger();
  w.Check(1013)->setChecked(true);
  Begin();
  EXPECT_EQ(w.LogLines(), Framed({{"No device.", kRed}}, false));
  EXPECT_EQ(w.Bus().Opens(strangerName), 61) << "one poll, then sixty after the reboot";
  auto lock = b.sim->Lock();
  EXPECT_EQ(b.sim->Model().diag.fastbootReboots, 1);
}

}  // namespace
