/*
 * Drives Device directly, with no transport, to check its command set, how one download is shared
 * between partitions, and each kind of scripted misbehaviour. Send plays the transport: it feeds
 * one packet, counts the reads the front answer stays silent, then takes every queued answer, so
 * each step's result is the list of statuses that packet brought.
 */
#include "testing/fbdevice/device.h"

#include <gtest/gtest.h>

namespace {

using fbdevice::Device;
using fbdevice::AsksFor;
using fbdevice::Says;
using fbdevice::Script;
using fbdevice::Silent;
using fbdevice::Unplugs;

// Sends one packet and returns the answers it brought, silence first as
// "(silent N)".
std::vector<std::string> Send(Device& d, const std::string& packet) {
  d.Receive(packet.data(), packet.size());
  std::vector<std::string> out;
  int silent = 0;
  while (d.ConsumeSilence()) ++silent;
  if (silent) out.push_back("(silent " + std::to_string(silent) + ")");
  while (auto a = d.TakeAnswer()) out.push_back(a->status);
  return out;
}

using Answers = std::vector<std::string>;

// Steps share one device, so each relies on the state the earlier ones left.
TEST(FbDevice, SpeaksTheCommandSet) {
  Device d;
  struct Step {
    std::string packet;
    Answers answers;
  } steps[] = {
      {"getvar:product", {"OKAYsimphone"}},
      {"getvar:no-such", {"FAILunknown variable"}},
      {"flash:boot", {"FAILno image downloaded"}},
      {"download:00000005", {"DATA00000005"}},
      {"ab", {}},
      {"cde", {"OKAY"}},
      {"flash:boot", {"OKAY"}},
      {"flash:nowhere", {"FAILunknown partition"}},
      {"download:0000000g", {"FAILinvalid size"}},
      {"download:08000001", {"FAILdata too large"}},
      {"erase:system", {"OKAY"}},
      {"oem unlock", {"FAILunknown command"}},
  };
  for (const Step& s : steps) EXPECT_EQ(Send(d, s.packet), s.answers) << s.packet;
  auto parts = d.Partitions();
  // The five bytes came in two packets, "ab" and "cde", and were joined.
  EXPECT_EQ(std::string(parts["boot"].data.begin(), parts["boot"].data.end()), "abcde");
  EXPECT_EQ(parts["boot"].flashes, 1);
  EXPECT_EQ(parts["system"].erases, 1);
  // The failed downloads never entered a data phase, so only the one of size 5 completed.
  EXPECT_EQ(d.Downloads(), (std::vector<std::uint64_t>{5}));

  EXPECT_TRUE(d.Present());
  EXPECT_EQ(Send(d, "reboot"), Answers{"OKAY"});
  EXPECT_EQ(d.Reboots(), 1);
  // reboot sets leaving_, and Send has already taken its OKAY.
  EXPECT_FALSE(d.Present()) << "a rebooted device leaves the bus once its answer is taken";
}

TEST(FbDevice, OneDownloadFlashesSeveralPartitions) {
  // The download moves into the first partition flashed; later flashes of
  // it, after that partition's erase too, still get its bytes.
  Device d;
  EXPECT_EQ(Send(d, "download:00000003"), Answers{"DATA00000003"});
  // flash:boot moves the bytes, flash:system copies them, erase:boot moves them back,
  // flash:recovery copies, and flash:boot moves them in again.
  for (const char* packet : {"xyz", "flash:boot", "flash:system", "erase:boot", "flash:recovery", "flash:boot"}) {
    EXPECT_EQ(Send(d, packet), Answers{"OKAY"}) << packet;
  }
  auto parts = d.Partitions();
  for (const char* name : {"boot", "system", "recovery"}) {
    EXPECT_EQ(std::string(parts[name].data.begin(), parts[name].data.end()), "xyz") << name;
  }
  EXPECT_EQ(parts["boot"].flashes, 2);
  // The count reads the partition now holding the download, so it is still 3.
  EXPECT_EQ(d.DownloadBytesReceived(), 3u);
}

TEST(FbDevice, MisbehavesAsScripted) {
  struct Case {
    const char* what;
    Script script;
    std::vector<std::string> packets;
    Answers answers;  // of the last packet
    bool present;
  } cases[] = {
      {"silence, INFO lines", Silent("erase:boot", 3, {"wiping", "done"}), {"erase:boot"},
       {"(silent 3)", "INFOwiping", "INFOdone", "OKAY"}, true},
      {"FAIL with text", Says("flash:system", "FAILno space"), {"download:00000001", "x", "flash:system"},
       {"FAILno space"}, true},
      {"bare FAIL", Says("erase:boot", "FAIL"), {"erase:boot"}, {"FAIL"}, true},
      {"short status", Says("erase:boot", "OK"), {"erase:boot"}, {"OK"}, true},
      {"unknown code", Says("erase:boot", "WHAT"), {"erase:boot"}, {"WHAT"}, true},
      {"second occurrence only", Says("erase:boot", "FAILsecond", 2), {"erase:boot", "erase:boot"},
       {"FAILsecond"}, true},
      {"DATA smaller", AsksFor("download:00000010", 8), {"download:00000010"},
       {"DATA00000008"}, true},
      {"DATA larger", AsksFor("download:00000010", 0x20), {"download:00000010"},
       {"DATA00000020"}, true},
      {"unplug", Unplugs("flash:boot"), {"flash:boot"}, {}, false},
  };
  // Each case gets a fresh device, so occurrences count from 1.
  for (const Case& c : cases) {
    Device d;
    d.AddScript(c.script);
    Answers last;
    // Only the answers of the last packet are kept; "second occurrence only" needs the first erase
    // to pass normally.
    for (const std::string& p : c.packets) last = Send(d, p);
    EXPECT_EQ(last, c.answers) << c.what;
    EXPECT_EQ(d.Present(), c.present) << c.what;
  }
}

TEST(FbDevice, ADownloadTakesExactlyWhatItsDataStatusAskedFor) {
  Device d;
  d.AddScript(fbdevice::AsksFor("download:00000010", 4));
  EXPECT_EQ(Send(d, "download:00000010"), Answers{"DATA00000004"});
  // Eight bytes arrive but only the four asked for are kept, and the rest are dropped.
  EXPECT_EQ(Send(d, "abcdefgh"), Answers{"OKAY"});
  EXPECT_EQ(Send(d, "flash:boot"), Answers{"OKAY"});
  auto data = d.Partitions()["boot"].data;
  EXPECT_EQ(std::string(data.begin(), data.end()), "abcd");
}

}  // namespace
