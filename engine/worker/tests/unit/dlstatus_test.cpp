/*
 * Drives CDLStatus::OnCallback with an event code and three numbers, and checks through a
 * recording owner which status texts, notifications, progress shares and port reopens follow, and
 * in what order. Owner turns each PostNotify into "NAME:text" using the last text set, or the
 * flash name for the flash-type message. The recorded strings therefore show which text was
 * current at each post. The parameterised table covers single events. The image tests follow
 * counters that build up per image type over several calls until Reset.
 */
#include "engine/worker/dlstatus.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/common/workermessages.h"
#include "engine/worker/tests/message_log.h"

namespace {

// Records what the translator hands to its worker, in order.
class Owner : public IDLStatusOwner {
 public:
  void SetStatusText(const std::string& text) override { text_ = text; }
  // The share and a "PROGRESS" marker are both recorded, so that the marker's place among the
  // posts in calls shows whether the share came before or after the text.
  void AddProgress(double share) override {
    shares.push_back(share);
    calls.push_back("PROGRESS");
  }
  void PostNotify(UINT message, LPARAM) override {
    std::string name = workertest::MessageName(message);
    // The flash-type notification reports the name given to SetFlashType; every other message
    // reports the last status text, which is empty ("NAME:") if none was set.
    calls.push_back(message == WM_DOWNLOADTHREAD_GETFLASHTYPE ? name + ":" + flash : name + ":" + text_);
  }
  // Answers 1 as the reopen's result and records "REOPEN" where it happened in the sequence.
  int ReopenPort() override {
    calls.push_back("REOPEN");
    return 1;
  }
  void SetFlashType(const std::string& name) override { flash = name; }

  std::vector<std::string> calls;
  std::vector<double> shares;
  std::string flash;

 private:
  std::string text_;
};

struct EventCase {
  int code;
  DWORD a, b, c;
  const char* text;
  std::vector<std::string> calls;
  // Because 0 stands for "no share", the table cannot expect a share of exactly zero.
  double share;  // the one share added, 0 for none
};

// Lets gtest name a failing parameter by its code and numbers instead of dumping the struct's
// bytes.
void PrintTo(const EventCase& e, std::ostream* os) {
  *os << "code " << e.code << " (" << e.a << ", " << e.b << ", " << e.c << ")";
}

class EventTable : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventTable, TextMessageAndShare) {
  const EventCase& e = GetParam();
  Owner owner;
  CDLStatus status(&owner);
  status.OnCallback(e.code, e.a, e.b, e.c, e.text);
  EXPECT_EQ(owner.calls, e.calls);
  if (e.share == 0) {
    EXPECT_TRUE(owner.shares.empty());
  } else {
    // ASSERT so that shares[0] is never read from an empty vector.
    ASSERT_EQ(owner.shares.size(), 1u);
    EXPECT_DOUBLE_EQ(owner.shares[0], e.share);
  }
}

// In these rows the expected share is the third number's fraction of the second, scaled per code.
// For example, code 7 has 0x1000 of 0x2000, which is 0.5, and expects 0.025. Code 43 has 0x100 of
// 0x400, which is 0.25, and expects 0.5.
INSTANTIATE_TEST_SUITE_P(
    Codes, EventTable,
    ::testing::Values(
        EventCase{0, 0, 0, 0, "", {"ERROR:Can not find ram file!"}, 0},
        EventCase{1, 0x1000, 0x8000, 0x1000, "", {"STATUS:Downloading ram(0x1000/0x8000)...", "PROGRESS"}, 0.00625},
        EventCase{1, 0x1000, 0, 0x1000, "", {"STATUS:Downloading ram(0x1000/0x0)..."}, 0},  // total 0: no share
        EventCase{2, 0x1000, 0x8000, 0, "", {"ERROR:Download ram fail!(0x1000/0x8000)"}, 0},
        // The boot and ISO writes post their text after the share.
        EventCase{7, 0, 0x2000, 0x1000, "", {"PROGRESS", "STATUS:Downloading boot(0x0/0x2000)..."}, 0.025},
        EventCase{43, 0x100, 0x400, 0x100, "", {"PROGRESS", "STATUS:Downloading ISO(0x100/0x400)..."}, 0.5},
        EventCase{9, 1, 1, 1, "", {"STATUS:Erasing EFS(0x1/0x1)...", "PROGRESS"}, 0.2},
        EventCase{10, 0x10000, 0x800000, 0, "", {"ERROR:Erase EFS fail!(0x10000/0x800000)"}, 0},
        EventCase{11, 0, 0x20000, 0x10000, "", {"STATUS:Erasing checksum(0x0/0x20000)..."}, 0},
        EventCase{16, 0, 0x4000, 0x4000, "", {"STATUS:Downloading app(0x0/0x4000)...", "PROGRESS"}, 1.0},
        EventCase{20, 0, 0, 0, "", {"STATUS:Wait the phone to restart..."}, 0},
        EventCase{20, 1, 0, 0, "", {"STATUS:Please use Vantorel to download arm11!"}, 0},
        EventCase{21, 0, 0, 0, "", {"ERROR:Restart phone fail!"}, 0},
        EventCase{25, 8, 0, 0, "", {"ERROR:Can not find Amss file!"}, 0},
        EventCase{25, 17, 0, 0, "", {}, 0},  // no such file index
        EventCase{28, 0, 0, 0, "", {"REOPEN"}, 0},
        EventCase{29, 0, 0, 0, "K9F1G08", {"GETFLASHTYPE:K9F1G08"}, 0},
        EventCase{34, 0, 0, 0, "K9F2G08", {"ERROR:The flash(K9F2G08) is not match!"}, 0},
        EventCase{36, 16, 0, 0, "", {"ERROR:The rom space(16.000000M) is not enough to download the file!"}, 0},
        EventCase{48, 0, 0, 0, "", {"ERROR:Format filesystem fail!!"}, 0},
        EventCase{49, 0, 0, 0, "", {"ERROR:Download fail!"}, 0},
        EventCase{200, 0, 0, 0, "", {"ERROR:Download fail!"}, 0}));

TEST(ImageEvents, CountersAddUpPerTypeAndAShareFollowsTheImageSize) {
  Owner owner;
  CDLStatus status(&owner);
  // The two identical reports for type 5 add up. The texts read 0x400 and then 0x800 of 0x800, and
  // each call adds 0x400/0x800 = 0.5 of the image's weight, giving 1.25.
  status.OnCallback(26, 5, 0x400, 0x800, "");
  status.OnCallback(26, 5, 0x400, 0x800, "");
  status.OnCallback(26, 6, 0x100, 0, "");  // size 0: no share
  // The failure text shows type 6's counter after this 0x100 is added to the earlier 0x100, which
  // gives 0x200 against 0x200.
  status.OnCallback(27, 6, 0x100, 0x200, "");
  status.OnCallback(26, 99, 0x100, 0x200, "");  // no such type
  std::vector<std::string> expected = {
      "PROGRESS", "STATUS:Downloading AmssImg file(0x400/0x800)...",
      "PROGRESS", "STATUS:Downloading AmssImg file(0x800/0x800)...",
      "STATUS:Downloading AppsImg file(0x100/0x0)...",
      "ERROR:Download AppsImg file fail(0x200/0x200)!",
  };
  EXPECT_EQ(owner.calls, expected);
  ASSERT_EQ(owner.shares.size(), 2u);
  EXPECT_DOUBLE_EQ(owner.shares[0], 1.25);
  EXPECT_DOUBLE_EQ(owner.shares[1], 1.25);
  // The type-5 counter holds the two 0x400 reports: 0x800.
  EXPECT_EQ(status.ImageBytes(5), 0x800u);
  // Reset clears the per-type counters, so a new run starts from zero.
  status.Reset();
  EXPECT_EQ(status.ImageBytes(5), 0u);
}

TEST(ImageEvents, PartitionTableOpenCountsOnceAndARebuildShowsItsText) {
  Owner owner;
  CDLStatus status(&owner);
  // The two opens together give a single share of 0.02 and one counted text. The bare "STATUS:" is
  // a post made with an empty text.
  status.OnCallback(26, 0, 0, 0, "");
  status.OnCallback(26, 0, 0, 0, "");
  // 0x400 of 0x1000 is 0.25, and the expected share is 2.5.
  status.OnCallback(26, 153, 0x400, 0x1000, "");
  std::vector<std::string> expected = {
      "PROGRESS", "STATUS:Downloading Partition Table file(0x1/0x1)...", "STATUS:",
      "PROGRESS", "STATUS:Downloading SaveImg file(0x400/0x1000)...",
  };
  EXPECT_EQ(owner.calls, expected);
  ASSERT_EQ(owner.shares.size(), 2u);
  EXPECT_DOUBLE_EQ(owner.shares[0], 0.02);
  EXPECT_DOUBLE_EQ(owner.shares[1], 2.5);

  Owner other;
  CDLStatus rebuild(&other);
  // A fresh translator whose open carries 0x10 as its second number records the rebuild text and
  // adds no share. The failure that follows shows that 0x10 against 0x20.
  rebuild.OnCallback(26, 0, 0x10, 0, "");
  rebuild.OnCallback(27, 0, 0, 0x20, "");
  std::vector<std::string> rebuilt = {"STATUS:Rebuild Partition table, the EFS is Erasing!",
                                      "ERROR:Download Partition Table file fail(0x10/0x20)!"};
  EXPECT_EQ(other.calls, rebuilt);
  EXPECT_TRUE(other.shares.empty());
}

}  // namespace
