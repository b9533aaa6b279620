/*
 * Finds, opens and talks to a fastboot interface through the Android USB API. FindDevice walks the
 * attached interfaces and opens each one with UsbOpen: interface, read pipe, write pipe, then
 * name. It keeps the first one that RecognizeInterface accepts. UsbWrite sends a buffer in
 * transfers of at most kWriteChunk bytes, all sharing one time-out. UsbRead retries through silent
 * periods. When an error shows the handles are gone, both release the device through UsbCleanup,
 * so later calls fail with EBADF. KeepErrno keeps the API's errno intact across that cleanup and
 * logging.
 */
#include "fastboot/usb.h"

#include <cerrno>
#include <cstring>

#include "fastboot/log.h"

namespace quarrin {
namespace {

// A device must carry one of these vendor ids to pass MatchFastboot.
constexpr std::uint16_t kVendors[] = {0x18d1, 0x0451, 0x22b8, 0x0bb4, 0x7e1a};
// Size of the buffer handed to AdbNextInterface for each entry; the size argument is reset to it
// before every call.
constexpr unsigned long kEntrySize = 2048;

// errno is kept across the closing of handles on a failure path.
class KeepErrno {
 public:
  // The destructor puts the saved value back at scope exit, so calls made in between may change
  // errno freely.
  KeepErrno() : saved_(errno) {}
  ~KeepErrno() { errno = saved_; }

 private:
  int saved_;
};

// Errors after which the pipes are treated as unusable and the handle is released at once.
bool HandleGone(int error) { return error == EBADF || error == ENODEV; }

}  // namespace

DWORD WriteTimeout(std::uint64_t length) {
  // The check comes before the multiply so 8 * length cannot overflow. For example, 4096 bytes
  // gives 500 + 32768 = 33268 ms, and any length above 74937 gives 600000 ms.
  if (length > (kSilenceLimitMs - 500) / 8) return kSilenceLimitMs;
  return static_cast<DWORD>(500 + 8 * length);
}

// Each handle is opened only when the previous one succeeded. If any step, or the name query,
// fails, UsbClose closes whatever was opened.
UsbHandle* UsbOpen(const char* name) {
  auto* usb = new UsbHandle;
  usb->adbInterface = AdbCreateInterfaceByName(name);
  if (usb->adbInterface) usb->adbReadPipe = AdbOpenDefaultBulkReadEndpoint(usb->adbInterface);
  if (usb->adbReadPipe) usb->adbWritePipe = AdbOpenDefaultBulkWriteEndpoint(usb->adbInterface);
  bool named = false;
  if (usb->adbWritePipe) {
    unsigned long size = 0;
    // The first call passes no buffer and only learns the size the name needs.
    AdbGetInterfaceName(usb->adbInterface, nullptr, &size);
    if (size > 0) {
      std::string text(size, '\0');
      if (AdbGetInterfaceName(usb->adbInterface, text.data(), &size)) {
        // Assigning through c_str() stops at the first NUL, dropping the unused zero bytes of the
        // buffer.
        usb->interfaceName = text.c_str();
        named = true;
      }
    }
  }
  if (!named) {
    KeepErrno keep;
    UsbClose(usb);
    return nullptr;
  }
  return usb;
}

void UsbCleanup(UsbHandle& usb) {
  // The pipes are closed before the interface they were opened from. Nulling each pointer makes a
  // repeated cleanup a no-op.
  for (ADBAPIHANDLE* h : {&usb.adbWritePipe, &usb.adbReadPipe, &usb.adbInterface}) {
    if (*h) AdbCloseHandle(*h);
    *h = nullptr;
  }
  usb.interfaceName.clear();
}

void UsbClose(UsbHandle* usb) {
  if (!usb) return;
  UsbCleanup(*usb);
  delete usb;
}

std::int64_t UsbWrite(UsbHandle& usb, const void* data, std::uint64_t length) {
  if (!usb.adbWritePipe) {
    errno = EBADF;
    return -1;
  }
  // The time-out depends on the length of the whole write and applies to each transfer, not just
  // to one chunk.
  DWORD timeout = WriteTimeout(length);
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint64_t total = 0;
  while (total < length) {
    std::uint64_t remaining = length - total;
    // For example, 10000 bytes go out as 4096, 4096 and 1808.
    auto chunk = static_cast<unsigned long>(remaining < kWriteChunk ? remaining : kWriteChunk);
    unsigned long written = 0;
    if (!AdbWriteEndpointSync(usb.adbWritePipe, p + total, chunk, &written, timeout)) {
      if (errno == ETIMEDOUT) {
        KeepErrno keep;
        // KeepErrno stops logging from disturbing the errno that the HandleGone check and the
        // caller read.
        Log(kLogError, "write timed out: the device took no data for %lu ms", static_cast<unsigned long>(timeout));
      }
      if (HandleGone(errno)) {
        KeepErrno keep;
        UsbCleanup(usb);
      }
      return -1;
    }
    if (written == 0) {  // a transfer that moves nothing would never end the write
      errno = EIO;
      return -1;
    }
    total += written;
  }
  return static_cast<std::int64_t>(total);
}

int UsbRead(UsbHandle& usb, void* buffer) {
  if (!usb.adbReadPipe) {
    errno = EBADF;
    return -1;
  }
  // Only time-outs are retried, and only until kMaxSilentReads reads: ceil(600000 / 1012) = 593
  // reads, about 600 s. Any other error fails at once.
  for (int attempt = 1;; ++attempt) {
    unsigned long count = 0;
    // The caller's buffer must hold kStatusSize (64) bytes.
    if (AdbReadEndpointSync(usb.adbReadPipe, buffer, kStatusSize, &count, kReadTimeoutMs))
      return static_cast<int>(count);
    if (errno == ETIMEDOUT && attempt < kMaxSilentReads) continue;
    if (HandleGone(errno)) {
      KeepErrno keep;
      UsbCleanup(usb);
    }
    return -1;
  }
}

bool MatchFastboot(const InterfaceInfo& info) {
  bool vendor = false;
  for (std::uint16_t v : kVendors) vendor = vendor || info.vendorId == v;
  // The vendor must match, and all three interface fields must match exactly. Product id and
  // device class fields are not checked.
  return vendor && info.interfaceClass == 0xFF && info.interfaceSubClass == 0x42 && info.interfaceProtocol == 0x03;
}

bool RecognizeInterface(UsbHandle& usb) {
  USB_DEVICE_DESCRIPTOR device;
  USB_INTERFACE_DESCRIPTOR iface;
  if (!AdbGetUsbDeviceDescriptor(usb.adbInterface, &device)) return false;
  if (!AdbGetUsbInterfaceDescriptor(usb.adbInterface, &iface)) return false;
  // An interface without exactly two endpoints is rejected before any matching.
  if (iface.bNumEndpoints != 2) return false;
  InterfaceInfo info;
  info.vendorId = device.idVendor;
  info.productId = device.idProduct;
  info.deviceClass = device.bDeviceClass;
  info.deviceSubClass = device.bDeviceSubClass;
  info.deviceProtocol = device.bDeviceProtocol;
  info.interfaceClass = iface.bInterfaceClass;
  info.interfaceSubClass = iface.bInterfaceSubClass;
  info.interfaceProtocol = iface.bInterfaceProtocol;
  unsigned long size = sizeof info.serialNumber;
  // A serial number that cannot be read is left empty; MatchFastboot does not look at it.
  if (!AdbGetSerialNumber(usb.adbInterface, info.serialNumber, &size)) info.serialNumber[0] = '\0';
  return MatchFastboot(info);
}

UsbDevice FindDevice() {
  // The enumeration handle is closed on every path once it is opened.
  ADBAPIHANDLE enumeration = AdbEnumInterfaces(ANDROID_USB_CLASS_ID, true, true, true);
  if (!enumeration) return nullptr;
  alignas(AdbInterfaceInfo) char entry[kEntrySize];
  auto* info = reinterpret_cast<AdbInterfaceInfo*>(entry);
  UsbDevice found;
  for (;;) {
    unsigned long size = kEntrySize;
    // A failing AdbNextInterface ends the walk, whether at the end of the list or on an error.
    if (!AdbNextInterface(enumeration, info, &size)) break;
    // Each candidate is owned by a UsbDevice, so one that fails to match is closed at the end of
    // its iteration.
    UsbDevice usb(UsbOpen(static_cast<const char*>(info->device_name)));
    if (usb && RecognizeInterface(*usb)) {
      found = std::move(usb);
      break;
    }
  }
  AdbCloseHandle(enumeration);
  return found;
}

}  // namespace quarrin
