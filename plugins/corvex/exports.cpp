// The saved-image plug-in's exports: both run through the host's command
// object, which stays attached to the host's port.
#include <type_traits>

#include "plugins/common/export_guard.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/corvex/nanddownload.h"
#include "plugins/corvex/nordownload.h"

// Returns 0 without running anything when cmd is null. Otherwise it runs one NAND sequence on a
// stack object that is gone when the call returns and maps its result to 1 or 0; the trusted byte
// goes to the security mode step.
extern "C" BYTE NandDownload(CDLCmd* cmd, BYTE trusted, const char* msmType, const char* folder,
                             const char* ramLoaderPath, DownloadCallback callback, void* context) {
  return plugins::GuardedExport<BYTE>([&]() -> BYTE {
    if (!cmd) return 0;
    corvex::CNandDownload download(*cmd, trusted, plugins::Text(msmType), plugins::Text(folder),
                                   plugins::Text(ramLoaderPath), callback, context);
    return download.Download() ? 1 : 0;
  });
}

// Same shape as NandDownload, for the NOR sequence with a single image path.
extern "C" BYTE NorDownload(CDLCmd* cmd, const char* msmType, const char* imagePath, const char* ramLoaderPath,
                            DownloadCallback callback, void* context) {
  return plugins::GuardedExport<BYTE>([&]() -> BYTE {
    if (!cmd) return 0;
    corvex::CNorDownload download(*cmd, plugins::Text(msmType), plugins::Text(imagePath),
                                  plugins::Text(ramLoaderPath), callback, context);
    return download.Download() ? 1 : 0;
  });
}

// Compilation fails if either export's type drifts from its declared pointer type.
static_assert(std::is_same_v<decltype(&NandDownload), CorvexNandDownloadFn>);
static_assert(std::is_same_v<decltype(&NorDownload), CorvexNorDownloadFn>);
