// The multi-image NAND plug-in's export.
#include <type_traits>
#include <utility>

#include "plugins/common/export_guard.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/mirrow/download.h"

extern "C" int Download(HANDLE port, HANDLE* stop, BOOL trusted, BOOL eraseAll, BOOL formatFileSystem,
                        const char* folder, const char* msmType, const char* ramLoaderName, DownloadCallback callback,
                        void* context) {
  return plugins::GuardedExport<int>([&] {
    // A null stop handle returns 0 with no event, since CDownload keeps a reference to *stop.
    if (!stop) return 0;
    mirrow::Options options;
    options.trusted = trusted;
    options.eraseAll = eraseAll;
    options.formatFileSystem = formatFileSystem;
    options.folder = plugins::Text(folder);
    options.msmType = plugins::Text(msmType);
    options.ramLoaderName = plugins::Text(ramLoaderName);
    // The download object lives only for this call, and the port stays the caller's.
    mirrow::CDownload download(port, *stop, std::move(options), callback, context);
    return download.Run();
  });
}

// The build fails if the export's signature differs from MirrowDownloadFn.
static_assert(std::is_same_v<decltype(&Download), MirrowDownloadFn>);
