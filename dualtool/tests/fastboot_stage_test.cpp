// Whole operations with the application side only: the page's records go to
// the fastboot library, which runs over the simulated USB bus against the
// simulated fastboot device; everything it logs lands in the page's log.
#include <gtest/gtest.h>

#include "dualtool/colorlistbox.h"
#include "dualtool/tests/window.h"
#include "platform/timing.h"
#include "testing/fbdevice/usb_adapter.h"

namespace {

using vantoreltest::Framed;
using vantoreltest::kBlack;
using vantoreltest::kBlue;
using vantoreltest::kRed;
using vantoreltest::Log;
using vantoreltest::Window;

// The blue heading that opens each application-side operation's log; kOkay is the line that
// follows each step the device accepts.
const vantoreltest::LogLine kHeading{"Arm11 Operation:", kBlue};
const vantoreltest::LogLine kOkay{"OKAY\n", kBlack};

class FastbootStage : public ::testing::Test {
 protected:
  // Every test starts with a line already in the log, so the expected logs built with Framed also
  // cover what a run does with lines that were there before it.
  FastbootStage() {
    w.Open();
    w.Page().Log().AddLine("left from the last operation", kBlack);
  }

  // Clicks Begin and waits until the page is idle. A failed wait ends only this helper, so the
  // calling test still goes on to its own checks.
  void Begin() {
    w.Click(1016);
    ASSERT_TRUE(w.WaitIdle());
  }

  // Chooses a row's image, written into the test's files.
  void ChooseImage(int check, int edit, const std::string& name, const std::string& bytes) {
    // The row's box is ticked before its path is typed; the path is the one files.Write returns
    // for the written image.
    w.Check(check)->setChecked(true);
    w.Type(edit, QString::fromStdString(files.Write(name, bytes)));
  }

  testsupport::TempDir files;
  // Members are built in declaration order, so the virtual clock and its timing exist before the
  // window is built and are destroyed only after it.
  plat::VirtualClock clock;
  plat::ScopedTiming timing{clock};
  Window w;
  fbdevice::Device device;
};

TEST_F(FastbootStage, ADeviceThatAnswersAtOnceIsErasedFlashedAndRebooted) {
  const std::string name = fbdevice::PlugIn(w.Bus(), device);
  // The sizes are chosen so the traces can be checked by hand: 1500 is 0x5dc and 5000 is 0x1388 in
  // the download commands, and 1500/1024 and 5000/1024 round down to the "1 KB" and "4 KB" in the
  // log.
  const std::string boot(1500, 'b');
  const std::string system(5000, 's');
  ChooseImage(1004, 1005, "boot.img", boot);
  ChooseImage(1010, 1011, "system.img", system);
  // Box 1034 is what puts erase:recovery first, before either image is sent.
  w.Check(1034)->setChecked(true);
  Begin();

  EXPECT_EQ(device.Commands(), (std::vector<std::string>{"erase:recovery", "download:000005dc", "flash:boot",
                                                         "download:00001388", "flash:system", "reboot"}));
  auto parts = device.Partitions();
  EXPECT_EQ(std::string(parts["boot"].data.begin(), parts["boot"].data.end()), boot);
  EXPECT_EQ(std::string(parts["system"].data.begin(), parts["system"].data.end()), system);
  EXPECT_EQ(w.LogLines(), Framed({kHeading,
                                  {"erasing 'recovery'... ", kBlack}, kOkay,
                                  {"sending 'boot' (1 KB)... ", kBlack}, kOkay,
                                  {"writing 'boot'... ", kBlack}, kOkay,
                                  {"sending 'system' (4 KB)... ", kBlack}, kOkay,
                                  {"writing 'system'... ", kBlack}, kOkay,
                                  {"rebooting... ", kBlack}, {"\n", kBlack}},
                                 true));
  EXPECT_TRUE(clock.Pauses().empty()) << "found at the first poll";
  // Every open of the device on the bus is matched by a close.
  EXPECT_EQ(w.Bus().Opens(name), w.Bus().Closes(name));
  EXPECT_FALSE(w.Page().IsBusy());
  EXPECT_TRUE(w.Button(1016)->isEnabled());
}

TEST_F(FastbootStage, WithoutADeviceOrAPortTheRunFailsAfterOnePollWithoutALine) {
  // Only an erase is chosen and nothing is plugged in, so the framed log holds no line at all.
  w.Check(1013)->setChecked(true);
  Begin();
  EXPECT_EQ(w.LogLines(), Framed({}, false));
  EXPECT_TRUE(clock.Pauses().empty());
}

TEST_F(FastbootStage, FailuresOfTheFastbootLibraryShowInRedAndFailTheRun) {
  struct Case {
    const char* what;
    std::vector<fbdevice::Script> scripts;
    bool imageMissing;
    Log log;
    std::vector<std::string> commands;
  } cases[] = {
      {"the device refuses the flash of system",
       {fbdevice::Says("flash:system", "FAILno space")},
       false,
       {kHeading, {"sending 'system' (4 KB)... ", kBlack}, kOkay, {"writing 'system'... ", kBlack},
        {"FAILED (remote: no space)\n", kRed}},
       {"download:00001388", "flash:system"}},
      {"the image cannot be opened", {}, true, {kHeading, {"load_file: file open failed (rc=2)\n", kRed}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fbdevice::Device dev;
    // Says makes the device answer flash:system with a FAIL reply; the text after FAIL shows in
    // red as "(remote: no space)".
    for (const auto& s : c.scripts) dev.AddScript(s);
    const std::string name = fbdevice::PlugIn(w.Bus(), dev);
    ChooseImage(1010, 1011, "system.img", std::string(5000, 's'));
    // The path points at a file that was never written, so the image fails to load and the device
    // gets no command.
    if (c.imageMissing) w.Type(1011, QString::fromStdString(files / "gone.img"));
    Begin();
    EXPECT_EQ(w.LogLines(), Framed(c.log, false));
    EXPECT_EQ(dev.Commands(), c.commands) << "no reboot after a failure";
    // The window stays the same across cases, so each case's device is unplugged and the next case
    // finds only its own device on the bus.
    w.Bus().Unplug(name);
  }
}

// A second click before the operation has announced itself starts nothing.
TEST_F(FastbootStage, BeginWhileBusyDoesNothing) {
  fbdevice::PlugIn(w.Bus(), device);
  w.Check(1013)->setChecked(true);
  // Clicked without waiting, so the page is still busy during the checks that follow.
  w.Click(1016);
  EXPECT_TRUE(w.Page().IsBusy());
  for (int id : {1016, 1013, 1018, 1020, 1026}) EXPECT_FALSE(w.Page().GetDlgItem(id)->isEnabled()) << id;
  // Erase System is ticked while busy and OnBegin is called directly. The record stays without it
  // and only the first click's erase:boot runs, so a second Begin while busy takes nothing.
  w.Check(1015)->setChecked(true);
  w.Page().OnBegin();
  ASSERT_TRUE(w.WaitIdle());
  EXPECT_EQ(device.Commands(), (std::vector<std::string>{"erase:boot", "reboot"}));
  EXPECT_EQ(w.Page().Arm11Param().EraseSystem, 0) << "the second Begin took nothing";
  EXPECT_EQ(w.LogLines(), Framed({kHeading, {"erasing 'boot'... ", kBlack}, kOkay, {"rebooting... ", kBlack},
                                  {"\n", kBlack}},
                                 true));
}

}  // namespace
