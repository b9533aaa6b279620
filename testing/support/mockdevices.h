// Device descriptions under umockdev, for tests of code that reads udev. The
// test program runs with umockdev's preload library (LD_PRELOAD) and is
// built with PARVO_HAVE_UMOCKDEV set when the umockdev library is there.
#pragma once

#include <string>

#if PARVO_HAVE_UMOCKDEV
#include <umockdev.h>
#endif

namespace testsupport {

class MockDevices {
 public:
#if PARVO_HAVE_UMOCKDEV
  MockDevices() : testbed_(umockdev_testbed_new()) {}
  ~MockDevices() { g_object_unref(testbed_); }
#else
  MockDevices() = default;
#endif
  MockDevices(const MockDevices&) = delete;
  MockDevices& operator=(const MockDevices&) = delete;

  // Why devices cannot be mocked in this process; empty when they can.
  std::string Unavailable() const {
#if PARVO_HAVE_UMOCKDEV
    return umockdev_in_mock_environment() ? std::string()
                                          : "umockdev's preload library is not active; udev tests skipped";
#else
    return "built without umockdev; udev tests skipped";
#endif
  }

  // Adds the devices of a description file; false with the reason.
  bool Load(const std::string& file, std::string& error) {
#if PARVO_HAVE_UMOCKDEV
    GError* e = nullptr;
    if (umockdev_testbed_add_from_file(testbed_, file.c_str(), &e)) return true;
    error = file + ": " + (e ? e->message : "cannot be loaded");
    if (e) g_error_free(e);
    return false;
#else
    error = Unavailable();
    return false;
#endif
  }

  // Sends a uevent for a device ("add", "change", "remove").
  void Uevent(const std::string& syspath, const char* action) {
#if PARVO_HAVE_UMOCKDEV
    umockdev_testbed_uevent(testbed_, syspath.c_str(), action);
#else
    (void)syspath;
    (void)action;
#endif
  }

 private:
#if PARVO_HAVE_UMOCKDEV
  UMockdevTestbed* testbed_;
#endif
};

}  // namespace testsupport
