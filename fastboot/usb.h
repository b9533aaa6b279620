// The USB side of the library: finding a fastboot interface through the
// Android USB API, opening its bulk pipes, and timed transfers over them.
// Errors are left in errno, as the API leaves them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "usbapi/adbapi.h"

namespace quarrin {

// One open device. Released (its API handles closed) at most once: by the
// protocol when a failure leaves the device unusable, else by UsbClose.
struct UsbHandle {
  ADBAPIHANDLE adbInterface = nullptr;
  ADBAPIHANDLE adbReadPipe = nullptr;   // statuses
  ADBAPIHANDLE adbWritePipe = nullptr;  // commands and data
  std::string interfaceName;
};

// What a candidate interface is matched on.
struct InterfaceInfo {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint8_t deviceClass = 0;
  std::uint8_t deviceSubClass = 0;
  std::uint8_t deviceProtocol = 0;
  std::uint8_t interfaceClass = 0;
  std::uint8_t interfaceSubClass = 0;
  std::uint8_t interfaceProtocol = 0;
  char serialNumber[256] = {};  // empty when it cannot be read
};

// Statuses are read 64 bytes at a time, each read waiting this long.
constexpr unsigned kStatusSize = 64;
constexpr DWORD kReadTimeoutMs = 1012;
// A device that stays silent this long in all is given up on: long erases and
// flashes stay well inside it, a device that never answers does not hang the
// caller. No single write waits longer either.
constexpr DWORD kSilenceLimitMs = 10 * 60 * 1000;
constexpr int kMaxSilentReads = static_cast<int>((kSilenceLimitMs + kReadTimeoutMs - 1) / kReadTimeoutMs);
// Writes go out in transfers of at most this size.
constexpr std::uint64_t kWriteChunk = 4096;

// The time-out of every transfer of one write: 500 ms plus 8 ms per byte of
// the whole write, at most kSilenceLimitMs.
DWORD WriteTimeout(std::uint64_t length);

// Opens an interface and its pipes; null (with errno kept) on failure.
UsbHandle* UsbOpen(const char* name);
// Closes the handle's API handles (each at most once) and empties it.
void UsbCleanup(UsbHandle& usb);
// UsbCleanup and frees the record.
void UsbClose(UsbHandle* usb);

struct UsbCloser {
  void operator()(UsbHandle* usb) const { UsbClose(usb); }
};
using UsbDevice = std::unique_ptr<UsbHandle, UsbCloser>;

// Writes all bytes in chunks; the length, or -1. A transfer that the device
// does not take within its time-out is logged and fails the write.
std::int64_t UsbWrite(UsbHandle& usb, const void* data, std::uint64_t length);
// Reads one status of at most kStatusSize bytes, reading again while the
// device stays silent, up to kMaxSilentReads reads; the count, or -1.
int UsbRead(UsbHandle& usb, void* buffer);

bool MatchFastboot(const InterfaceInfo& info);
bool RecognizeInterface(UsbHandle& usb);

// The first attached interface that passes the match rules, opened.
UsbDevice FindDevice();

}  // namespace quarrin
