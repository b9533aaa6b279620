// What every step of a plug-in sequence works with: the command object it
// talks through, the host's stop event (for its pauses), and the host's
// callback with its context.
#pragma once

#include <string>

#include "platform/timing.h"
#include "platform/wintypes.h"
#include "plugins/common/download_callback.h"
#include "plugins/common/retry.h"
#include "protocol/dlcmd.h"

namespace plugins {

class StepContext {
 public:
  // stop is the address of the host's stop-event variable, read at every
  // pause; null when the host gave none (pauses then run their full time).
  StepContext(CDLCmd& cmd, const HANDLE* stop, DownloadCallback callback, void* context)
      : cmd_(cmd), stop_(stop), callback_(callback), context_(context) {}

  CDLCmd& Cmd() const { return cmd_; }

  // Passes an event to the host's callback, only when both the callback and
  // the context are set; otherwise the event is dropped.
  void Notify(int code, DWORD a = 0, DWORD b = 0, DWORD c = 0, const char* text = "") const {
    if (callback_ && context_) callback_(code, a, b, c, text ? text : "", context_);
  }

  // A pause through the timing service; it ends early when the host stops.
  void Pause(DWORD milliseconds) const { plat::Sleep(milliseconds, stop_ ? *stop_ : nullptr); }

  // Runs attempt up to tries times until it returns true, pausing as the plan
  // says after each failed try (the last one included). True on success.
  template <class Attempt>
  bool Retry(int tries, PausePlan plan, Attempt&& attempt) const {
    for (int i = 0; i < tries; ++i) {
      if (attempt()) return true;
      if (plan.Pauses()) Pause(plan.After(i));
    }
    return false;
  }

 private:
  CDLCmd& cmd_;
  const HANDLE* stop_;
  DownloadCallback callback_;
  void* context_;
};

inline bool Ok(DL_RET_E_TYPE result) { return result == DL_RET_SUCCESS; }

}  // namespace plugins
