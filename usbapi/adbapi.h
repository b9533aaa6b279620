// The Android USB API: lists the Android interfaces of the attached USB
// devices, opens one by name, and moves bytes over its default bulk
// endpoints with synchronous, timed transfers.
//
// Every function runs on the caller's thread. A failure returns false or a
// null handle and leaves the reason in errno:
//   EBADF      the handle names nothing open (or the wrong kind of object)
//   ENODEV     the device has gone
//   ETIMEDOUT  a transfer moved nothing within its time-out
//   ENOBUFS    the caller's buffer is too small (the size needed is returned)
//   ENOENT     no interface of that name, or no such endpoint
// Handles are never reused, so a stale handle fails instead of reaching
// another object. The backend that does the work is chosen in backend.h.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

using ADBAPIHANDLE = void*;

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// The class of the interfaces this API serves:
// {F72FE0D4-CBCB-407d-8814-9ED673D0DD6B}.
inline constexpr GUID ANDROID_USB_CLASS_ID = {
    0xf72fe0d4, 0xcbcb, 0x407d, {0x88, 0x14, 0x9e, 0xd6, 0x73, 0xd0, 0xdd, 0x6b}};

// One entry of an enumeration, written into the caller's buffer; the name
// runs on past the declared array, NUL-terminated, as far as the buffer
// allows.
struct AdbInterfaceInfo {
  GUID class_id;
  unsigned long flags;
  char device_name[1];
};

// The standard USB descriptors, as the device reports them.
struct USB_DEVICE_DESCRIPTOR {
  BYTE bLength;
  BYTE bDescriptorType;
  WORD bcdUSB;
  BYTE bDeviceClass;
  BYTE bDeviceSubClass;
  BYTE bDeviceProtocol;
  BYTE bMaxPacketSize0;
  WORD idVendor;
  WORD idProduct;
  WORD bcdDevice;
  BYTE iManufacturer;
  BYTE iProduct;
  BYTE iSerialNumber;
  BYTE bNumConfigurations;
};

struct USB_INTERFACE_DESCRIPTOR {
  BYTE bLength;
  BYTE bDescriptorType;
  BYTE bInterfaceNumber;
  BYTE bAlternateSetting;
  BYTE bNumEndpoints;
  BYTE bInterfaceClass;
  BYTE bInterfaceSubClass;
  BYTE bInterfaceProtocol;
  BYTE iInterface;
};

// Starts an enumeration of the interfaces of the given class. Only present,
// active interfaces are ever listed, whatever the flags ask. Null when
// nothing can be enumerated.
ADBAPIHANDLE AdbEnumInterfaces(GUID class_id, bool exclude_not_present, bool exclude_removed,
                               bool active_interfaces_only);

// The next entry into info, whose buffer holds *size bytes. False at the end
// (errno ENOENT) or when the entry does not fit (ENOBUFS, *size = bytes
// needed; the entry stays the next one).
bool AdbNextInterface(ADBAPIHANDLE enumeration, AdbInterfaceInfo* info, unsigned long* size);

// Opens the interface of that device name.
ADBAPIHANDLE AdbCreateInterfaceByName(const char* interface_name);

// The interface's first bulk-in and first bulk-out endpoint.
ADBAPIHANDLE AdbOpenDefaultBulkReadEndpoint(ADBAPIHANDLE adb_interface);
ADBAPIHANDLE AdbOpenDefaultBulkWriteEndpoint(ADBAPIHANDLE adb_interface);

// The interface's name and the device's serial number as NUL-terminated
// text. With a null buffer, or one of fewer than the needed characters, the
// call fails with ENOBUFS and sets *size to the characters needed
// (terminator included).
bool AdbGetInterfaceName(ADBAPIHANDLE adb_interface, void* buffer, unsigned long* size);
bool AdbGetSerialNumber(ADBAPIHANDLE adb_interface, void* buffer, unsigned long* size);

bool AdbGetUsbDeviceDescriptor(ADBAPIHANDLE adb_interface, USB_DEVICE_DESCRIPTOR* descriptor);
bool AdbGetUsbInterfaceDescriptor(ADBAPIHANDLE adb_interface, USB_INTERFACE_DESCRIPTOR* descriptor);

// One bulk transfer of at most the given length. True when some bytes
// moved (the count in *transferred); false with ETIMEDOUT when nothing moved
// within time_out milliseconds. The time-out goes through plat::IoTimeout.
bool AdbWriteEndpointSync(ADBAPIHANDLE endpoint, const void* buffer, unsigned long length,
                          unsigned long* transferred, DWORD time_out);
bool AdbReadEndpointSync(ADBAPIHANDLE endpoint, void* buffer, unsigned long length,
                         unsigned long* transferred, DWORD time_out);

// Releases any handle of this API. An endpoint stays usable after its
// interface handle is closed, and the reverse.
bool AdbCloseHandle(ADBAPIHANDLE handle);
