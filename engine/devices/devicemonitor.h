// Device changes from udev for the main frame and the update wizard: serial
// ports and SCSI devices (a phone in its CD-ROM mode) coming, going or
// changing, reported with the event codes of the Windows design.
#pragma once

#include "platform/wintypes.h"

constexpr DWORD DBT_DEVNODES_CHANGED = 0x0007;
constexpr DWORD DBT_DEVICEARRIVAL = 0x8000;
constexpr DWORD DBT_DEVICEREMOVECOMPLETE = 0x8004;

class CDeviceMonitor {
 public:
  CDeviceMonitor();
  ~CDeviceMonitor();
  CDeviceMonitor(const CDeviceMonitor&) = delete;
  CDeviceMonitor& operator=(const CDeviceMonitor&) = delete;

  // Starts listening; false when udev gives no monitor.
  bool Start();
  void Stop();
  // Becomes readable when a change is waiting (-1 before Start).
  int GetFd() const;
  // Takes one waiting change: DBT_DEVICEARRIVAL for an added device,
  // DBT_DEVICEREMOVECOMPLETE for a removed one, DBT_DEVNODES_CHANGED for any
  // other change. False when none is waiting.
  bool ReadChange(DWORD& event);

 private:
  struct udev* udev_ = nullptr;
  struct udev_monitor* monitor_ = nullptr;
};
