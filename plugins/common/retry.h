// How a plug-in step retries a phone command: a number of tries and the pause
// after each failed try (none, a fixed time, or the back-off table).
#pragma once

#include "platform/wintypes.h"

namespace plugins {

// Pauses in milliseconds after failed try 0, 1, 2, 3 and 4 or later.
constexpr DWORD kBackoffMs[5] = {50, 100, 250, 500, 2500};

// The back-off pause after failed try number i (counting from 0).
constexpr DWORD BackoffPause(int failedTry) {
  return kBackoffMs[failedTry < 0 ? 0 : (failedTry > 4 ? 4 : failedTry)];
}

class PausePlan {
 public:
  static constexpr PausePlan None() { return PausePlan(Kind::None, 0); }
  static constexpr PausePlan Fixed(DWORD ms) { return PausePlan(Kind::Fixed, ms); }
  static constexpr PausePlan Backoff() { return PausePlan(Kind::Backoff, 0); }

  bool Pauses() const { return kind_ != Kind::None; }
  // The pause after failed try number i (counting from 0).
  DWORD After(int failedTry) const { return kind_ == Kind::Backoff ? BackoffPause(failedTry) : ms_; }

 private:
  enum class Kind { None, Fixed, Backoff };
  constexpr PausePlan(Kind kind, DWORD ms) : kind_(kind), ms_(ms) {}
  Kind kind_;
  DWORD ms_;
};

}  // namespace plugins
