// The exports of the flash plug-ins, as a host looks them up by name after
// loading the plug-in for one call. Every export blocks until its sequence
// ends and returns 1 for success, 0 for failure. port is the open serial port
// of the host, stop the address of the host's variable that holds its stop
// event; strings are zero-terminated paths or names.
#pragma once

#include "platform/wintypes.h"
#include "plugins/common/download_callback.h"

class CDLCmd;
struct ISOPARTITIONINFO_S_TYPE;  // the 13-byte ISO area record of the diagnostic client

namespace plugins {
constexpr const char* kPellikDll = "Pellik.dll";
constexpr const char* kLathenDll = "Lathen.dll";
constexpr const char* kMirrowDll = "Mirrow.dll";
constexpr const char* kCorvexDll = "Corvex.dll";

constexpr const char* kDownloadExport = "Download";          // Pellik, Lathen, Mirrow
constexpr const char* kIsoDownloadExport = "ISODownload";    // Lathen
constexpr const char* kNandDownloadExport = "NandDownload";  // Corvex
constexpr const char* kNorDownloadExport = "NorDownload";    // Corvex
}  // namespace plugins

extern "C" {
// Pellik: NAND boot and application image; an empty path skips its image.
typedef int (*PellikDownloadFn)(HANDLE port, HANDLE* stop, int rebuildEfs, const char* appPath,
                                const char* bootPath, const char* ramLoaderPath, DownloadCallback callback,
                                void* context);
// Lathen: complete NOR download.
typedef int (*LathenDownloadFn)(HANDLE port, HANDLE* stop, int eraseFlag, const ISOPARTITIONINFO_S_TYPE* isoArea,
                                const char* mainPath, const char* bootPath, const char* ramLoaderPath,
                                DownloadCallback callback, void* context);
// Lathen: the ISO area of a NOR phone.
typedef int (*LathenIsoDownloadFn)(HANDLE port, HANDLE* stop, const char* ramLoaderPath, const char* isoPath,
                                   const ISOPARTITIONINFO_S_TYPE* isoArea, DownloadCallback callback,
                                   void* context);
// Mirrow: multi-image NAND; folder ends with a separator, msmType names the
// phone's chip, ramLoaderName is an Intel-HEX file in the folder.
typedef int (*MirrowDownloadFn)(HANDLE port, HANDLE* stop, BOOL trusted, BOOL eraseAll, BOOL formatFileSystem,
                                const char* folder, const char* msmType, const char* ramLoaderName,
                                DownloadCallback callback, void* context);
// Corvex: saved factory image, through the host's attached command object.
typedef BYTE (*CorvexNandDownloadFn)(CDLCmd* cmd, BYTE trusted, const char* msmType, const char* folder,
                                     const char* ramLoaderPath, DownloadCallback callback, void* context);
typedef BYTE (*CorvexNorDownloadFn)(CDLCmd* cmd, const char* msmType, const char* imagePath,
                                    const char* ramLoaderPath, DownloadCallback callback, void* context);
}
