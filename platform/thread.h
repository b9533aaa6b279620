// Threads. No thread is ever killed: an owner that wants a thread to end
// signals it (through a stop event), then joins with a time-out; a thread that
// has not ended by then is let go and keeps alive, through shared ownership,
// whatever its body captured until it ends.
#pragma once

#include <functional>
#include <memory>

#include "platform/wintypes.h"

namespace plat {

class Thread {
 public:
  Thread();
  ~Thread();  // lets a running thread go; never waits, never kills
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts body on a new thread; false when one still runs or the thread
  // cannot be created. An ended thread is joined first.
  bool Start(std::function<void()> body);
  bool IsRunning() const;
  // Waits for the thread to end: WAIT_OBJECT_0 when it ended (and is joined)
  // or none was started, WAIT_TIMEOUT otherwise.
  DWORD Wait(DWORD milliseconds);
  // Lets a running thread go on by itself; the object can start another.
  void Abandon();
  // Runs the thread `steps` niceness steps below the process (1 stands for
  // Windows' below-normal priority, 0 for normal); false when no thread runs
  // or the change is refused.
  bool SetPriorityBelowProcess(int steps);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace plat
