// Faults a test injects into the simulated phone, per request code and
// occurrence.
#pragma once

#include <vector>

#include "testing/phonesim/mode.h"
#include "testing/phonesim/sim_hdlc.h"

namespace phonesim {

enum class FaultKind {
  NoReply,        // the request gets no answer
  ErrorReply,     // the request is answered with `reply` instead
  BadCrc,         // the reply's CRC is wrong
  JunkFirst,      // `count` unrelated frames (payload `reply`, default 0x55), each followed
                  // by a pause of `delayMs`, precede the reply; with a pause, each frame
                  // also waits until the host has read it, so it comes in a read of its own
  Fragmented,     // the reply goes out in pieces of `count` bytes, `delayMs` apart
  Delayed,        // the reply goes out after `delayMs`
  NoOpeningFlag,  // the reply lacks its opening flag
  TwoFrames,      // a second frame (payload `reply`) follows the reply in the same write
  HangUp,         // the line drops instead of the reply, as when the phone is unplugged
};

struct Fault {
  Mode mode = Mode::Diag;
  bool anyMode = false;
  int code = -1;        // request code byte; -1 matches every request
  int occurrence = 1;   // the first matching request it applies to (1 = the first)
  int times = 1;        // how many matching requests from there on; 0 = all
  FaultKind kind = FaultKind::NoReply;
  Bytes reply;
  int count = 1;
  int delayMs = 0;
  // NoReply, ErrorReply and HangUp skip the request's effect unless set;
  // the other kinds always carry the request out.
  bool carryOut = false;
};

// The faults of one phone and how many matching requests each has seen.
class FaultTable {
 public:
  void Add(const Fault& fault);
  void Clear();
  // The fault that applies to this request, if any (counts the request).
  const Fault* Match(Mode mode, int code);

 private:
  struct Entry {
    Fault fault;
    int seen = 0;
  };
  std::vector<Entry> entries_;
};

}  // namespace phonesim
