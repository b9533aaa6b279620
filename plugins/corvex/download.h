// What both saved-image sequences share: the host's command object, which
// stays attached to the host's port and is never detached or deleted here,
// the phone's MSM type name, the image and loader paths, and the host's
// callback. One object per call; nothing outlives it.
#pragma once

#include <string>

#include "platform/wintypes.h"
#include "plugins/common/step_context.h"
#include "protocol/dlcmd.h"

namespace corvex {

// The image type the progress and failure events of a saved image carry.
constexpr DWORD kSaveImageType = 153;

class CDownload {
 public:
  // Pauses wake when the stop event the host gave its command object is set.
  CDownload(CDLCmd& cmd, std::string msmType, std::string imagePath, std::string ramLoaderPath,
            DownloadCallback callback, void* context);
  virtual ~CDownload();
  CDownload(const CDownload&) = delete;
  CDownload& operator=(const CDownload&) = delete;

  // The sequence's steps in order, each only when all before it succeeded;
  // true when every step succeeded.
  virtual bool Download() = 0;

 protected:
  std::string msmType_;
  CDLCmd& cmd_;
  std::string imagePath_;
  std::string ramLoaderPath_;
  plugins::StepContext step_;
};

}  // namespace corvex
