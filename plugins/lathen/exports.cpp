// The NOR plug-in's exports: the whole NOR download and the ISO-area download.
#include <type_traits>
#include <utility>

#include "plugins/common/export_guard.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/lathen/download.h"

// Builds a whole-flash job with no ISO path, so the ISO record only shapes the file system
// rebuild. A null stop pointer returns 0 before any object is built or event sent.
extern "C" int Download(HANDLE port, HANDLE* stop, int eraseFlag, const ISOPARTITIONINFO_S_TYPE* isoArea,
                        const char* mainPath, const char* bootPath, const char* ramLoaderPath,
                        DownloadCallback callback, void* context) {
  return plugins::GuardedExport<int>([&] {
    if (!stop) return 0;
    lathen::Job job;
    job.eraseFlag = eraseFlag;
    job.mainPath = plugins::Text(mainPath);
    job.bootPath = plugins::Text(bootPath);
    job.ramLoaderPath = plugins::Text(ramLoaderPath);
    lathen::CDownload download(port, *stop, std::move(job), isoArea, callback, context);
    return download.Run();
  });
}

// Builds the ISO job; eraseFlag stays 0 and the main and boot paths stay empty, so only the ISO
// steps follow the loader.
extern "C" int ISODownload(HANDLE port, HANDLE* stop, const char* ramLoaderPath, const char* isoPath,
                           const ISOPARTITIONINFO_S_TYPE* isoArea, DownloadCallback callback, void* context) {
  return plugins::GuardedExport<int>([&] {
    if (!stop) return 0;
    lathen::Job job;
    job.isoJob = true;
    job.isoPath = plugins::Text(isoPath);
    job.ramLoaderPath = plugins::Text(ramLoaderPath);
    lathen::CDownload download(port, *stop, std::move(job), isoArea, callback, context);
    return download.Run();
  });
}

// A change to either export's signature fails the build instead of breaking callers that load the
// exports through these types.
static_assert(std::is_same_v<decltype(&Download), LathenDownloadFn>);
static_assert(std::is_same_v<decltype(&ISODownload), LathenIsoDownloadFn>);
