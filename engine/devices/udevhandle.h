// Owning pointers for libudev objects.
#pragma once

#include <libudev.h>

#include <memory>
#include <string>

namespace devices {

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <class T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// A text from libudev; empty for null.
inline std::string UdevText(const char* s) { return s ? s : ""; }

}  // namespace devices
