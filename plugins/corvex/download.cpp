/*
 * Builds the state both saved-image sequences share, with the step context waking its pauses on
 * the stop event of the host's command object.
 */
#include "plugins/corvex/download.h"

#include <utility>

namespace corvex {

CDownload::CDownload(CDLCmd& cmd, std::string msmType, std::string imagePath, std::string ramLoaderPath,
                     DownloadCallback callback, void* context)
    : msmType_(std::move(msmType)),
      cmd_(cmd),
      imagePath_(std::move(imagePath)),
      ramLoaderPath_(std::move(ramLoaderPath)),
      step_(cmd, &cmd.StopEventRef(), callback, context) {}

CDownload::~CDownload() = default;

}  // namespace corvex
