// One run of the download entry, and the reboot of the reset entry.
#pragma once

#include "fastboot/actions.h"
#include "fastboot/load_file.h"
#include "fastboot/quarrin.h"

namespace quarrin {

// Erases for every flagged partition, in the partition table's order.
void QueueErases(ActionQueue& queue, const DownloadParamArm11& param);
// Download and flash of every chosen partition's image; false when an image
// cannot be loaded.
bool QueueFlashes(ActionQueue& queue, const DownloadParamArm11& param);
void QueueFlash(ActionQueue& queue, const char* name, LoadedFile image);
void QueueReboot(ActionQueue& queue);

// Builds and runs the queue of a record: 1 when it ran on a device to its end.
char RunOperation(const DownloadParamArm11& param);
// Sends a reboot to the first device found.
bool ResetDevice();

}  // namespace quarrin
