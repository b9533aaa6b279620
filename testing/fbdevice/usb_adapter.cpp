/*
 * Connects the simulated USB bus's host transfers to the fastboot Device. A host write hands its
 * bytes to Device::Receive. A host read takes one queued answer and copies its status text into
 * the host's buffer. A missing device reports Gone before any other check. A stall on write, or
 * silence or an empty answer queue on read, reports Timeout.
 */
#include "testing/fbdevice/usb_adapter.h"

#include <cstring>

namespace fbdevice {

usbapi::SimFunction::Result UsbAdapter::HostWrite(const BYTE* data, std::size_t length) {
  if (!device_.Present()) return Result::Gone;
  if (device_.Stalled()) return Result::Timeout;
  device_.Receive(data, length);
  return Result::Ok;
}

usbapi::SimFunction::Result UsbAdapter::HostRead(BYTE* buffer, std::size_t capacity, std::size_t* length) {
  *length = 0;
  if (!device_.Present()) return Result::Gone;
  if (device_.ConsumeSilence()) return Result::Timeout;
  std::optional<Answer> answer = device_.TakeAnswer();
  if (!answer) return Result::Timeout;
  // A status longer than the host's buffer is cut, as a short transfer would.
  std::size_t n = answer->status.size() < capacity ? answer->status.size() : capacity;
  std::memcpy(buffer, answer->status.data(), n);
  *length = n;
  return Result::Ok;
}

std::string PlugIn(usbapi::SimBackend& bus, Device& device, const usbapi::SimInterfaceDesc& desc) {
  return bus.Plug(desc, std::make_shared<UsbAdapter>(device));
}

}  // namespace fbdevice
