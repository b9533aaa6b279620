// The Android USB API over libusb. An interface is named after its place on
// the bus, as sysfs names it: "BUS-PORT.PORT...:CONFIG.INTERFACE". The
// Android class is the vendor-specific interface class 0xFF with subclass
// 0x42; any of its protocols is listed.
#include <libusb-1.0/libusb.h>

#include <cerrno>
#include <mutex>

#include "platform/timing.h"
#include "usbapi/backend.h"

namespace usbapi {
namespace {

// Only the first alternate setting of each interface is compared with this class and subclass.
constexpr int kAndroidClass = 0xFF;
constexpr int kAndroidSubClass = 0x42;

// Maps a libusb error to an errno value; any code not listed here becomes EIO.
int ErrnoOf(int libusbError) {
  switch (libusbError) {
    case LIBUSB_SUCCESS:
      return 0;
    case LIBUSB_ERROR_TIMEOUT:
      return ETIMEDOUT;
    case LIBUSB_ERROR_NO_DEVICE:
      return ENODEV;
    case LIBUSB_ERROR_NOT_FOUND:
      return ENOENT;
    case LIBUSB_ERROR_ACCESS:
      return EACCES;
    case LIBUSB_ERROR_BUSY:
      return EBUSY;
    case LIBUSB_ERROR_PIPE:
      return EPIPE;
    case LIBUSB_ERROR_NO_MEM:
      return ENOMEM;
    case LIBUSB_ERROR_INVALID_PARAM:
      return EINVAL;
    default:
      return EIO;
  }
}

// Builds the bus part of a name: the bus number, a dash, then the port chain joined by dots, so
// bus 1 behind ports 2 and 3 gives "1-2.3". When no port numbers come back (zero or an error), the
// chain is written as "0", giving "1-0".
std::string DevicePlace(libusb_device* dev) {
  std::string place = std::to_string(libusb_get_bus_number(dev)) + "-";
  uint8_t ports[8];
  int n = libusb_get_port_numbers(dev, ports, 8);
  for (int i = 0; i < n; ++i) place += (i ? "." : "") + std::to_string(ports[i]);
  if (n <= 0) place += "0";
  return place;
}

// Frees the list and drops each device's reference on scope exit; a null context or a failed
// listing leaves count at 0, so loops over the list do nothing.
struct DeviceList {
  libusb_device** list = nullptr;
  ssize_t count = 0;
  explicit DeviceList(libusb_context* ctx) {
    count = ctx ? libusb_get_device_list(ctx, &list) : 0;
    if (count < 0) count = 0;
  }
  ~DeviceList() {
    if (list) libusb_free_device_list(list, 1);
  }
};

// config stays null when reading the active configuration fails; callers skip such devices.
struct ConfigDescriptor {
  libusb_config_descriptor* config = nullptr;
  explicit ConfigDescriptor(libusb_device* dev) {
    if (libusb_get_active_config_descriptor(dev, &config) != 0) config = nullptr;
  }
  ~ConfigDescriptor() {
    if (config) libusb_free_config_descriptor(config);
  }
};

// Open finds an interface by rebuilding this string for each candidate and comparing, so listing
// and opening must name it the same way, for example "1-2.3:1.0".
std::string InterfaceName(libusb_device* dev, const libusb_config_descriptor* config, int number) {
  return DevicePlace(dev) + ":" + std::to_string(config->bConfigurationValue) + "." + std::to_string(number);
}

class LibusbInterface : public OpenInterface {
 public:
  // Takes ownership of the open handle and adds a reference to the device, because the device list
  // it came from is freed with unref once Open returns.
  LibusbInterface(libusb_device_handle* handle, libusb_device* dev, const libusb_interface_descriptor& alt)
      : handle_(handle), dev_(libusb_ref_device(dev)) {
    iface_ = USB_INTERFACE_DESCRIPTOR{alt.bLength,          alt.bDescriptorType,  alt.bInterfaceNumber,
                                      alt.bAlternateSetting, alt.bNumEndpoints,    alt.bInterfaceClass,
                                      alt.bInterfaceSubClass, alt.bInterfaceProtocol, alt.iInterface};
    // Records the address of the first bulk endpoint found in each direction; a direction with
    // none stays -1.
    for (int i = 0; i < alt.bNumEndpoints; ++i) {
      const libusb_endpoint_descriptor& ep = alt.endpoint[i];
      if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
      bool in = (ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
      int& slot = in ? bulkIn_ : bulkOut_;
      if (slot < 0) slot = ep.bEndpointAddress;
    }
  }
  // The claimed interface is released before the handle is closed, and the device reference taken
  // in the constructor is dropped last.
  ~LibusbInterface() override {
    libusb_release_interface(handle_, iface_.bInterfaceNumber);
    libusb_close(handle_);
    libusb_unref_device(dev_);
  }

  int DeviceDescriptor(USB_DEVICE_DESCRIPTOR& out) override {
    libusb_device_descriptor d;
    if (int r = libusb_get_device_descriptor(dev_, &d)) return ErrnoOf(r);
    out = USB_DEVICE_DESCRIPTOR{d.bLength,   d.bDescriptorType, d.bcdUSB,   d.bDeviceClass,
                                d.bDeviceSubClass, d.bDeviceProtocol, d.bMaxPacketSize0, d.idVendor,
                                d.idProduct, d.bcdDevice,        d.iManufacturer, d.iProduct,
                                d.iSerialNumber, d.bNumConfigurations};
    return 0;
  }

  int InterfaceDescriptor(USB_INTERFACE_DESCRIPTOR& out) override {
    out = iface_;
    return 0;
  }

  // String index 0 means the device has no serial string, reported as ENOENT; otherwise the ASCII
  // text is read into a 256-byte buffer, and n is its length.
  int SerialNumber(std::string& out) override {
    libusb_device_descriptor d;
    if (int r = libusb_get_device_descriptor(dev_, &d)) return ErrnoOf(r);
    if (d.iSerialNumber == 0) return ENOENT;
    unsigned char text[256];
    int n = libusb_get_string_descriptor_ascii(handle_, d.iSerialNumber, text, sizeof text);
    if (n < 0) return ErrnoOf(n);
    out.assign(reinterpret_cast<char*>(text), static_cast<std::size_t>(n));
    return 0;
  }

  bool HasBulkEndpoint(bool in) override { return (in ? bulkIn_ : bulkOut_) >= 0; }

  int BulkWrite(const void* data, std::size_t length, DWORD timeoutMs, std::size_t* done) override {
    return Bulk(bulkOut_, const_cast<void*>(data), length, timeoutMs, done);
  }

  int BulkRead(void* buffer, std::size_t length, DWORD timeoutMs, std::size_t* done) override {
    return Bulk(bulkIn_, buffer, length, timeoutMs, done);
  }

 private:
  // Both transfer directions share this; an endpoint of -1 means there is no bulk endpoint that
  // way, and the call fails with EBADF.
  int Bulk(int endpoint, void* data, std::size_t length, DWORD timeoutMs, std::size_t* done) {
    *done = 0;
    if (endpoint < 0) return EBADF;
    DWORD t = plat::IoTimeout(timeoutMs);
    // libusb takes 0 as "no limit"; a 0 ms wait becomes the shortest one.
    unsigned int timeout = t == INFINITE ? 0u : (t == 0 ? 1u : t);
    int moved = 0;
    int r = libusb_bulk_transfer(handle_, static_cast<unsigned char>(endpoint), static_cast<unsigned char*>(data),
                                 static_cast<int>(length), &moved, timeout);
    *done = moved > 0 ? static_cast<std::size_t>(moved) : 0;
    // A time-out after some bytes moved counts as success, which matches the API rule that true
    // means some bytes moved; with nothing moved, the result stays ETIMEDOUT.
    if (r == LIBUSB_ERROR_TIMEOUT && moved > 0) return 0;
    return ErrnoOf(r);
  }

  libusb_device_handle* handle_;
  libusb_device* dev_;
  USB_INTERFACE_DESCRIPTOR iface_{};
  int bulkIn_ = -1;
  int bulkOut_ = -1;
};

// The libusb context is created on first need and freed with the backend; if libusb_init fails, it
// stays null and every listing and open finds nothing.
class Libusb : public Backend {
 public:
  ~Libusb() override {
    if (ctx_) libusb_exit(ctx_);
  }

  // Only the active configuration of each device is read, and only alternate setting 0 of each
  // interface.
  std::vector<std::string> Interfaces() override {
    std::vector<std::string> names;
    DeviceList devices(Context());
    for (ssize_t i = 0; i < devices.count; ++i) {
      ConfigDescriptor cd(devices.list[i]);
      if (!cd.config) continue;
      for (int n = 0; n < cd.config->bNumInterfaces; ++n) {
        const libusb_interface& iface = cd.config->interface[n];
        if (iface.num_altsetting < 1) continue;
        const libusb_interface_descriptor& alt = iface.altsetting[0];
        if (alt.bInterfaceClass == kAndroidClass && alt.bInterfaceSubClass == kAndroidSubClass)
          names.push_back(InterfaceName(devices.list[i], cd.config, alt.bInterfaceNumber));
      }
    }
    return names;
  }

  // *error stays ENOENT unless a matching interface is found; an open or claim failure overwrites
  // it with the mapped libusb error.
  std::unique_ptr<OpenInterface> Open(const std::string& name, int* error) override {
    *error = ENOENT;
    DeviceList devices(Context());
    for (ssize_t i = 0; i < devices.count; ++i) {
      libusb_device* dev = devices.list[i];
      ConfigDescriptor cd(dev);
      if (!cd.config) continue;
      for (int n = 0; n < cd.config->bNumInterfaces; ++n) {
        const libusb_interface& iface = cd.config->interface[n];
        if (iface.num_altsetting < 1) continue;
        const libusb_interface_descriptor& alt = iface.altsetting[0];
        if (InterfaceName(dev, cd.config, alt.bInterfaceNumber) != name) continue;
        libusb_device_handle* handle = nullptr;
        if (int r = libusb_open(dev, &handle)) {
          *error = ErrnoOf(r);
          return nullptr;
        }
        // Lets libusb detach a kernel driver bound to the interface when claiming it.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        if (int r = libusb_claim_interface(handle, alt.bInterfaceNumber)) {
          *error = ErrnoOf(r);
          // The handle is closed here because no LibusbInterface exists yet to close it.
          libusb_close(handle);
          return nullptr;
        }
        *error = 0;
        return std::make_unique<LibusbInterface>(handle, dev, alt);
      }
    }
    return nullptr;
  }

 private:
  // call_once makes concurrent first calls initialize the context only once.
  libusb_context* Context() {
    std::call_once(once_, [this] {
      if (libusb_init(&ctx_) != 0) ctx_ = nullptr;
    });
    return ctx_;
  }

  std::once_flag once_;
  libusb_context* ctx_ = nullptr;
};

}  // namespace

Backend& LibusbBackend() {
  static Libusb backend;
  return backend;
}

}  // namespace usbapi
