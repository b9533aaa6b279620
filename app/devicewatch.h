// Device changes for a window: the udev monitor's changes handed to the
// window on its own thread, with the event codes of the Windows design.
// Without udev the window hears of no change.
#pragma once

#include <functional>
#include <memory>

#include "engine/devices/devicemonitor.h"

class QSocketNotifier;

class CDeviceWatch {
 public:
  explicit CDeviceWatch(std::function<void(DWORD event)> onChange);
  ~CDeviceWatch();
  CDeviceWatch(const CDeviceWatch&) = delete;
  CDeviceWatch& operator=(const CDeviceWatch&) = delete;

 private:
  CDeviceMonitor monitor_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
