// Records what the modem-side worker posts to its owner, each with the text
// the library's getters gave for it at the time of the post.
#pragma once

#include "engine/worker/tests/message_log.h"
#include "modemlib/basilk.h"

namespace modemtest {

using workertest::Posted;

class ModemLog : public workertest::MessageLog {
 public:
  void Watch(CArm9Download* download) {
    WatchTexts([download](UINT id) -> std::string {
      if (id == WM_DOWNLOADTHREAD_STATUS || id == WM_DOWNLOADTHREAD_ERROR || id == WM_DOWNLOADTHREAD_SUCCESS) {
        return download->GetDownloadMessage();
      }
      if (id == WM_DOWNLOADTHREAD_GETESNMEID) return download->GetESNMEID();
      if (id == WM_DETECTTHREAD_GETVERSION) return download->GetVersion();
      if (id == WM_DETECTTHREAD_GETTYPE) return download->GetProduct();
      return std::string();
    });
  }
};

}  // namespace modemtest
