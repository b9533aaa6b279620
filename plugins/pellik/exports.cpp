// The NAND plug-in's export.
#include <type_traits>

#include "plugins/common/export_guard.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/pellik/download.h"

extern "C" int Download(HANDLE port, HANDLE* stop, int rebuildEfs, const char* appPath, const char* bootPath,
                        const char* ramLoaderPath, DownloadCallback callback, void* context) {
  // A null stop pointer returns 0 before any object is built or any event is sent.
  return plugins::GuardedExport<int>([&] {
    if (!stop) return 0;
    pellik::CDownload download(port, *stop, rebuildEfs, plugins::Text(appPath), plugins::Text(bootPath), plugins::Text(ramLoaderPath),
                               callback, context);
    return download.Run();
  });
}

// Breaks the build if this export's signature drifts from the PellikDownloadFn type that callers
// load it as.
static_assert(std::is_same_v<decltype(&Download), PellikDownloadFn>);
