// Status handling and write time-outs, against a device that answers with
// canned statuses.
#include <gtest/gtest.h>

#include <deque>

#include "fastboot/log.h"
#include "fastboot/protocol.h"
#include "fastboot/tests/recorder.h"
#include "usbapi/simbackend.h"

namespace {

using quarrintest::LogLine;
using quarrintest::Lines;
using Log = std::vector<LogLine>;

// Accepts every write and answers each read with the next canned status, cut to the read's
// capacity; once the list is empty, every read times out.
class Feed : public usbapi::SimFunction {
 public:
  explicit Feed(std::vector<std::string> statuses) : statuses_(statuses.begin(), statuses.end()) {}
  Result HostWrite(const BYTE*, std::size_t) override { return Result::Ok; }
  Result HostRead(BYTE* buffer, std::size_t capacity, std::size_t* length) override {
    // The time-out makes the library's read fail, and the expected message is "Connection timed
    // out".
    if (statuses_.empty()) return Result::Timeout;
    std::string s = statuses_.front().substr(0, capacity);
    statuses_.pop_front();
    std::copy(s.begin(), s.end(), buffer);
    *length = s.size();
    return Result::Ok;
  }
  bool Present() override { return true; }

 private:
  std::deque<std::string> statuses_;
};

// Each bench plugs one Feed, finds it, sends log lines to the recorder, and clears the last-error
// text, so every case starts empty.
struct FeedBench {
  usbapi::SimBackend bus;
  usbapi::ScopedBackend use{bus};
  std::string name;
  quarrin::UsbDevice usb;

  explicit FeedBench(std::vector<std::string> statuses)
      : name(bus.Plug({}, std::make_shared<Feed>(std::move(statuses)))), usb(quarrin::FindDevice()) {
    quarrin::SetLogFunction(quarrintest::Record);
    Lines().clear();
    quarrin::SetLastErrorText("%s", "");
  }
  // True only after Abandon has run: the interface is cleared and the bus saw exactly one close.
  bool Released() const { return usb->adbInterface == nullptr && bus.Closes(name) == 1; }
};

TEST(QuarrinProtocol, CheckResponseTakesEachStatusAsItsCodeSays) {
  // "OKAY" plus 60 characters is a full 64-byte status, and all 60 characters must come back in
  // the answer.
  const std::string sixty(60, 'v');
  struct Case {
    std::vector<std::string> statuses;
    std::uint64_t maxSize;
    bool dataExpected;
    std::int64_t result;
    std::string answer;
    std::string lastError;
    Log log;
    bool released;
  } cases[] = {
      {{"OKAY"}, 0, false, 0, "", "", {}, false},
      {{"OKAY" + sixty}, 0, false, 0, sixty, "", {}, false},
      {{"INFOone", "INFO", "OKAYdone"}, 0, false, 0, "done", "", {{2, "INFOone\n"}, {2, "INFO\n"}}, false},
      {{"FAILno such partition"}, 0, false, -1, "", "remote: no such partition", {}, false},
      {{"FAIL"}, 0, false, -1, "", "remote failure", {}, false},
      {{"DATA00001000"}, 0x1000, true, 0x1000, "", "", {}, false},
      {{"INFOready", "DATA00000010"}, 0x1000, true, 0x10, "", "", {{2, "INFOready\n"}}, false},
      {{"DATA00001001"}, 0x1000, true, -1, "", "data size too large", {}, true},
      {{"DATA10000000000000000"}, UINT64_MAX, true, -1, "", "data size too large", {}, true},
      {{"DATA00001000"}, 0x1000, false, -1, "", "unknown status code", {}, true},
      {{"WHAT"}, 0, false, -1, "", "unknown status code", {}, true},
      {{"OKA"}, 0, false, -1, "", "status malformed (3 bytes)", {{0, "status malformed (3 bytes)"}}, true},
      {{""}, 0, false, -1, "", "status malformed (0 bytes)", {{0, "status malformed (0 bytes)"}}, true},
      {{}, 0, false, -1, "", "status read failed (Connection timed out)",
       {{0, "status read failed (Connection timed out)"}}, true},
  };
  // The oversized case passes UINT64_MAX as maxSize, so only the parse's overflow refuses it. A
  // DATA status where none is expected is an unknown code. Short, empty and missing statuses
  // release the handle, while FAIL does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statuses.empty() ? "(silence)" : c.statuses.back());
    FeedBench bench(c.statuses);
    ASSERT_TRUE(bench.usb);
    // The initial text is never compared: the answer is checked only when the result is 0.
    char answer[quarrin::kAnswerSize] = "untouched";
    std::int64_t r = quarrin::CheckResponse(*bench.usb, c.maxSize, c.dataExpected, answer);
    EXPECT_EQ(r, c.result);
    if (c.result == 0) {
      EXPECT_EQ(std::string(answer), c.answer);
    }
    EXPECT_EQ(std::string(quarrin::LastErrorText()), c.lastError);
    EXPECT_EQ(Lines(), c.log);
    EXPECT_EQ(bench.Released(), c.released);
  }
}

TEST(QuarrinProtocol, QueriesAndOversizedCommands) {
  FeedBench bench({"OKAY0.4"});
  char answer[quarrin::kAnswerSize];
  EXPECT_EQ(quarrin::RunQuery("getvar:version", *bench.usb, answer), 0);
  EXPECT_STREQ(answer, "0.4");

  // 6 + 59 = 65 characters, one more than kCommandMax.
  std::string tooLong = "flash:" + std::string(59, 'p');
  EXPECT_EQ(quarrin::RunCommand(tooLong.c_str(), *bench.usb), -1);
  EXPECT_STREQ(quarrin::LastErrorText(), "command too large");
  EXPECT_FALSE(bench.Released()) << "nothing was sent; the device stays usable";
  // Two transfers: the query's write and its read; the refused command added none.
  EXPECT_EQ(bench.bus.Transfers(bench.name).size(), 2u);
}

// Timeout is 500 ms plus 8 ms a byte, capped at 600000. For 17 bytes that is 500 + 136 = 636; for
// 10000 bytes, 80500; for 74937 bytes, 599996; for 74938 bytes it would be 600004, so the cap
// applies.
TEST(QuarrinProtocol, WriteTimeOutGrowsWithTheWholeWriteUpToTheSilenceLimit) {
  struct Case {
    std::uint64_t length;
    DWORD timeout;
  } cases[] = {
      {0, 500},
      {17, 636},
      {10000, 80500},
      {74937, 599996},  // the longest write whose time-out stays below the limit
      {74938, 600000},  // 500 + 8 ms a byte would be 600004
      {3u << 20, 600000},
      {0xFFFFFFFFu, 600000},
  };
  for (const Case& c : cases) EXPECT_EQ(quarrin::WriteTimeout(c.length), c.timeout) << c.length;
}

}  // namespace
