// The line's arithmetic on the virtual clock: 10 bits per byte at the line
// rate, each direction busy with one byte after the other, pauses in whole
// milliseconds to the nearest one with what is left over carried on.
#include "testing/phonesim/line_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace phonesim {
namespace {

struct Step {
  char what;  // 's' send, 'r' receive, 'w' the clock moves on by `count` ms
  std::size_t count;
};

TEST(LinePacer, PausesUntilTheLineHasCarriedTheBytes) {
  struct Case {
    const char* name;
    int baud;
    std::vector<Step> steps;
    std::vector<DWORD> pauses;  // the line's pauses
  } cases[] = {
      {"115200: 11520 bytes take a second each way", 115200, {{'r', 11520}, {'s', 1152}}, {1000, 100}},
      {"460800: a 16 KiB request frame, then its 5-byte answer", 460800, {{'r', 16400}, {'s', 5}}, {356}},
      // Short answers leave the rest of a millisecond in the line's time
      // until it adds up: 5 bytes are 0.1085 ms at 460800.
      {"460800: answers one after the other", 460800, {{'s', 5}, {'s', 5}, {'s', 5}, {'s', 5}, {'s', 5}}, {1}},
      {"what a pause leaves over carries past an idle line", 460800,
       {{'s', 5}, {'w', 10}, {'s', 5}, {'w', 10}, {'s', 5}, {'w', 10}, {'s', 5}, {'w', 10}, {'s', 5}}, {1}},
      {"a busy line holds the next bytes back", 115200, {{'s', 11520}, {'s', 11520}}, {1000, 1000}},
      {"an idle line starts afresh", 115200, {{'s', 5760}, {'w', 2000}, {'s', 5760}}, {500, 500}},
      // 20 bytes are 0.434 ms at 460800: two of them on one direction round
      // up to a millisecond, one on each do not.
      {"the two directions do not wait for each other", 460800, {{'s', 20}, {'r', 20}}, {}},
      {"one direction carries one byte after the other", 460800, {{'s', 20}, {'s', 20}}, {1}},
      {"unpaced", 0, {{'r', 16400}, {'s', 5}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::VirtualClock clock;
    LinePacer line(c.baud, clock);
    std::vector<DWORD> pauses;  // the line's own
    for (const Step& step : c.steps) {
      if (step.what == 'w') {
        clock.Pause(static_cast<DWORD>(step.count), nullptr);
        continue;
      }
      const std::size_t before = clock.Pauses().size();
      if (step.what == 's') line.Send(step.count);
      if (step.what == 'r') line.Receive(step.count);
      const std::vector<DWORD> all = clock.Pauses();
      pauses.insert(pauses.end(), all.begin() + static_cast<long>(before), all.end());
    }
    EXPECT_EQ(pauses, c.pauses);
  }
}

TEST(LinePacer, CountsTheBytesOfEachDirection) {
  plat::VirtualClock clock;
  for (int baud : {0, 460800}) {
    LinePacer line(baud, clock);
    line.Receive(20);
    line.Send(7);
    line.Receive(3);
    EXPECT_EQ(line.BytesReceived(), 23u) << baud;
    EXPECT_EQ(line.BytesSent(), 7u) << baud;
  }
}

}  // namespace
}  // namespace phonesim
