// The notification rule, the retry loop with its pause plans, and the erase
// walk, with the pauses recorded by a virtual clock.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/event.h"
#include "platform/handle.h"
#include "platform/timing.h"
#include "plugins/common/erase_walk.h"
#include "plugins/common/step_context.h"
#include "plugins/common/tests/event_recorder.h"

namespace {

using plugins::PausePlan;
using plugintest::Event;
using plugintest::EventRecorder;

// Members are built in declaration order, so the stop event exists before cmd and step use it, and
// the virtual clock is installed through timing before any test pauses, so it records each pause.
class StepTest : public ::testing::Test {
 protected:
  ~StepTest() override { plat::CloseHandle(stop); }
  plat::VirtualClock clock;
  plat::ScopedTiming timing{clock};
  HANDLE stop = plat::CreateEvent();
  CDLCmd cmd{stop};
  EventRecorder recorder;
  plugins::StepContext step{cmd, &stop, recorder.callback(), recorder.context()};
};

// Checks all four combinations of a present or missing callback and context. Only the pair
// delivers, and each event keeps its code, three numbers and text, with an empty text when none is
// passed.
TEST_F(StepTest, EventsReachTheCallbackOnlyWithBothCallbackAndContext) {
  struct Case {
    bool callback, context, delivered;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  for (const auto& c : cases) {
    EventRecorder r;
    // A fresh recorder per case keeps events from earlier cases out of the comparison.
    plugins::StepContext s(cmd, &stop, c.callback ? r.callback() : nullptr, c.context ? r.context() : nullptr);
    s.Notify(16, 1, 2, 3);
    s.Notify(29, 0, 0, 0, "K9F1G08");
    if (c.delivered) {
      EXPECT_EQ(r.events, (std::vector<Event>{{16, 1, 2, 3, ""}, {29, 0, 0, 0, "K9F1G08"}}));
    } else {
      EXPECT_TRUE(r.events.empty());
    }
  }
}

// A plan also pauses after the last failed try, so five failures under Fixed(100) give five
// pauses. Fixed(50) with success on try 3 pauses twice. Backoff grows 50, 100, 250, 500 and then
// stays at 2500.
TEST_F(StepTest, RetryPausesAfterEveryFailedTryAsThePlanSays) {
  struct Case {
    PausePlan plan;
    int tries;
    int succeedOnTry;  // 0: never
    bool result;
    std::vector<DWORD> pauses;
  } cases[] = {
      {PausePlan::Fixed(50), 5, 1, true, {}},
      {PausePlan::Fixed(50), 5, 3, true, {50, 50}},
      {PausePlan::Fixed(100), 5, 0, false, {100, 100, 100, 100, 100}},
      {PausePlan::None(), 5, 0, false, {}},
      {PausePlan::Backoff(), 10, 0, false, {50, 100, 250, 500, 2500, 2500, 2500, 2500, 2500, 2500}},
      {PausePlan::Backoff(), 5, 4, true, {50, 100, 250}},
  };
  for (const auto& c : cases) {
    // The fixture's clock is shared across cases, so its recorded pauses are cleared first.
    clock.Clear();
    int tries = 0;
    // A try succeeds only when the count reaches succeedOnTry, so 0 never succeeds.
    bool ok = step.Retry(c.tries, c.plan, [&] { return ++tries == c.succeedOnTry; });
    EXPECT_EQ(ok, c.result);
    EXPECT_EQ(tries, c.succeedOnTry ? c.succeedOnTry : c.tries);
    EXPECT_EQ(clock.Pauses(), c.pauses);
  }
}

// Two failed tries would pause 2 x 2500 ms on a real clock, but the stop event is already set, so
// the whole call must end in under one pause.
TEST_F(StepTest, APauseEndsAtOnceWhenTheHostStops) {
  plat::RealClock slow(1.0, 1.0, 0);
  plat::ScopedTiming real(slow);
  plat::SetEvent(stop);
  auto before = plat::NowMs();
  step.Retry(2, PausePlan::Fixed(2500), [] { return false; });
  EXPECT_LT(plat::NowMs() - before, 2500u);
}

// One recorded erase request; the defaulted comparison lets whole vectors of calls be compared.
struct EraseCall {
  DWORD address, length;
  bool operator==(const EraseCall&) const = default;
};

// Progress events carry the offset from start, the total and the block size. For start 0x1000 and
// block 0x1000, refused from call 2, the second chunk is tried five times with a 50 ms pause after
// each. A failure event at offset 0x1000 then ends the walk before the third chunk.
TEST_F(StepTest, EraseWalkGoesBlockByBlockAndReportsWhereItFailed) {
  struct Case {
    const char* name;
    DWORD start, total, block;
    int refuseFromCall;  // 0: every erase succeeds
    bool result;
    std::vector<EraseCall> calls;
    std::vector<Event> events;
    std::vector<DWORD> pauses;
  } cases[] = {
      {"two chunks, the last short", 0, 0x18000, 0x10000, 0, true,
       {{0, 0x10000}, {0x10000, 0x8000}},
       {{4, 0, 0x18000, 0x10000}, {4, 0x10000, 0x18000, 0x10000}},
       {}},
      {"a range shorter than one block", 0x20000, 0x10000, 0x40000, 0, true,
       {{0x20000, 0x10000}},
       {{4, 0, 0x10000, 0x40000}},
       {}},
      {"second chunk refused five times", 0x1000, 0x3000, 0x1000, 2, false,
       {{0x1000, 0x1000}, {0x2000, 0x1000}, {0x2000, 0x1000}, {0x2000, 0x1000}, {0x2000, 0x1000}, {0x2000, 0x1000}},
       {{4, 0, 0x3000, 0x1000}, {4, 0x1000, 0x3000, 0x1000}, {5, 0x1000, 0x3000, 0}},
       {50, 50, 50, 50, 50}},
      {"an empty range", 0, 0, 0x1000, 0, true, {}, {}, {}},
      {"an erase block of 0 cannot walk", 0, 0x8000, 0, 0, false, {}, {{5, 0, 0x8000, 0}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock.Clear();
    recorder.events.clear();
    std::vector<EraseCall> calls;
    plugins::EraseWalk walk;
    walk.start = c.start;
    walk.total = c.total;
    walk.block = c.block;
    walk.progressCode = 4;
    walk.failureCode = 5;
    walk.erase = [&](DWORD address, DWORD length) {
      calls.push_back({address, length});
      // Refuses every call from number refuseFromCall on, retries included.
      return (c.refuseFromCall && static_cast<int>(calls.size()) >= c.refuseFromCall) ? DL_RET_REFUSED
                                                                                      : DL_RET_SUCCESS;
    };
    EXPECT_EQ(plugins::RunEraseWalk(step, walk), c.result);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(recorder.events, c.events);
    EXPECT_EQ(clock.Pauses(), c.pauses);
  }
}

// Addresses from 0x1000 to 0x2FFF move up to 0x3000. The total counts erased bytes, not the span
// walked, so erases at 0, 0x3000 and 0x4000 finish it, with one progress event each.
TEST_F(StepTest, EraseWalkStepsOverTheAreaItIsToldToSkip) {
  std::vector<EraseCall> calls;
  plugins::EraseWalk walk;
  walk.start = 0;
  walk.total = 0x3000;
  walk.block = 0x1000;
  walk.progressCode = 9;
  walk.failureCode = 10;
  walk.erase = [&](DWORD address, DWORD length) {
    calls.push_back({address, length});
    return DL_RET_SUCCESS;
  };
  walk.nextAddress = [](DWORD address) { return address >= 0x1000 && address < 0x3000 ? 0x3000u : address; };
  EXPECT_TRUE(plugins::RunEraseWalk(step, walk));
  EXPECT_EQ(calls, (std::vector<EraseCall>{{0, 0x1000}, {0x3000, 0x1000}, {0x4000, 0x1000}}));
  EXPECT_EQ(recorder.Codes(), (std::vector<int>{9, 9, 9}));
}

}  // namespace
