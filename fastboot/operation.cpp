/*
 * Builds one Arm11 run's queue: erases, then a download and a flash for each chosen partition,
 * then a reboot. Every image is loaded before the device is looked for. ResetDevice queues only
 * the reboot.
 */
#include "fastboot/operation.h"

#include "fastboot/log.h"
#include "fastboot/protocol.h"

namespace quarrin {
namespace {

// Member pointers let one table drive both the erase loop and the flash loop over
// DownloadParamArm11.
struct PartitionEntry {
  const char* name;  // sent to the device as it stands
  int DownloadParamArm11::*erase;
  int DownloadParamArm11::*choice;
  std::string DownloadParamArm11::*path;
};

// Table order sets the order of erases and flashes: AMSS, boot, userdata, system, recovery.
constexpr PartitionEntry kPartitions[] = {
    {"AMSS", &DownloadParamArm11::EraseAmss, &DownloadParamArm11::ChoiceAmss, &DownloadParamArm11::AmssPath},
    {"boot", &DownloadParamArm11::EraseBoot, &DownloadParamArm11::ChoiceBoot, &DownloadParamArm11::BootPath},
    {"userdata", &DownloadParamArm11::EraseUserData, &DownloadParamArm11::ChoiceUserData,
     &DownloadParamArm11::UserDataPath},
    {"system", &DownloadParamArm11::EraseSystem, &DownloadParamArm11::ChoiceSystem,
     &DownloadParamArm11::SystemPath},
    {"recovery", &DownloadParamArm11::EraseRecovery, &DownloadParamArm11::ChoiceRecovery,
     &DownloadParamArm11::RecoveryPath},
};

}  // namespace

void QueueErases(ActionQueue& queue, const DownloadParamArm11& param) {
  for (const PartitionEntry& p : kPartitions) {
    if (!(param.*p.erase)) continue;
    Action& a = queue.QueueAction(ActionKind::Command, "erase:%s", p.name);
    a.message = MakeMessage("erasing '%s'", p.name);
  }
}

bool QueueFlashes(ActionQueue& queue, const DownloadParamArm11& param) {
  for (const PartitionEntry& p : kPartitions) {
    if (!(param.*p.choice)) continue;
    LoadedFile image = load_file((param.*p.path).c_str());
    // A failed load ends queuing. RunOperation then returns 0 before any device is opened, and the
    // queue frees the images already loaded.
    if (!image.data) return false;
    QueueFlash(queue, p.name, std::move(image));
  }
  return true;
}

void QueueFlash(ActionQueue& queue, const char* name, LoadedFile image) {
  // The download's command text stays empty, because ExecuteQueue builds the download command from
  // the size.
  Action& download = queue.QueueAction(ActionKind::Download, "%s", "");
  // Rounds down to whole KB; for example, 1536000 bytes shows as 1500 KB.
  download.message = MakeMessage("sending '%s' (%d KB)", name, static_cast<int>(image.size / 1024));
  download.data = std::move(image.data);
  download.size = image.size;
  Action& flash = queue.QueueAction(ActionKind::Command, "flash:%s", name);
  flash.message = MakeMessage("writing '%s'", name);
}

void QueueReboot(ActionQueue& queue) {
  Action& a = queue.QueueAction(ActionKind::Command, "reboot");
  a.message = "rebooting";
  a.callback = QuietActionCallback;
}

char RunOperation(const DownloadParamArm11& param) {
  Log(kLogHeading, "Arm11 Operation:");
  ActionQueue queue;
  QueueErases(queue, param);
  if (!QueueFlashes(queue, param)) return 0;
  QueueReboot(queue);
  UsbDevice usb = FindDevice();
  if (!usb) {
    Log(kLogError, "No Lumora Device!");
    return 0;
  }
  // 1 only when every callback let the queue run to its end.
  return queue.ExecuteQueue(*usb) ? 1 : 0;
}

bool ResetDevice() {
  ActionQueue queue;
  QueueReboot(queue);
  UsbDevice usb = FindDevice();
  if (!usb) {
    Log(kLogError, "No Lumora Device!");
    return false;
  }
  // The queue's result is not used, so true means only that a device was found.
  queue.ExecuteQueue(*usb);
  return true;
}

}  // namespace quarrin
