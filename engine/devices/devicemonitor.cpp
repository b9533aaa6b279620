/*
 * Wraps a udev netlink monitor filtered to the tty and scsi_generic subsystems. Start builds the
 * udev context and the monitor. Stop releases both, and Start calls it first and on any failure,
 * so a restart drops the earlier handles. GetFd gives the socket for poll. ReadChange drains
 * waiting devices until one of a wanted subsystem turns up, then maps its action to a device event
 * code.
 */
#include "engine/devices/devicemonitor.h"

#include <libudev.h>

#include <cstring>

namespace {

// Serial ports, and the SCSI devices of phones in their CD-ROM mode.
constexpr char kPorts[] = "tty";
constexpr char kScsi[] = "scsi_generic";

}  // namespace

CDeviceMonitor::CDeviceMonitor() = default;

CDeviceMonitor::~CDeviceMonitor() { Stop(); }

bool CDeviceMonitor::Start() {
  // Without this, a second Start would overwrite live handles.
  Stop();
  udev_ = udev_new();
  if (!udev_) return false;
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, kPorts, nullptr) < 0 ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor_, kScsi, nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    Stop();
    return false;
  }
  return true;
}

void CDeviceMonitor::Stop() {
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
  monitor_ = nullptr;
  udev_ = nullptr;
}

int CDeviceMonitor::GetFd() const { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

bool CDeviceMonitor::ReadChange(DWORD& event) {
  if (!monitor_) return false;
  // The socket filter is not guaranteed everywhere: devices of other
  // subsystems are passed over here.
  while (udev_device* d = udev_monitor_receive_device(monitor_)) {
    const char* subsystem = udev_device_get_subsystem(d);
    const char* action = udev_device_get_action(d);
    // A device with a null subsystem counts as unwanted.
    bool wanted = subsystem && (std::strcmp(subsystem, kPorts) == 0 || std::strcmp(subsystem, kScsi) == 0);
    if (wanted) {
      // Any action other than add or remove, including a null action, maps to
      // DBT_DEVNODES_CHANGED.
      event = action && std::strcmp(action, "add") == 0      ? DBT_DEVICEARRIVAL
              : action && std::strcmp(action, "remove") == 0 ? DBT_DEVICEREMOVECOMPLETE
                                                             : DBT_DEVNODES_CHANGED;
    }
    // The device is released whether or not it is wanted, before deciding to return.
    udev_device_unref(d);
    if (wanted) return true;
  }
  // Reached when the queue is empty. Unwanted devices taken on the way are gone as well.
  return false;
}
