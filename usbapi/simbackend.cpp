/*
 * Simulates Android interfaces for tests. Each plugged interface is a Slot named "sim:N" that
 * pairs a description with a SimFunction doing the device side, and each opened SimInterface
 * shares its slot. Every slot points at the backend's single mutex, so slot state, the open and
 * close counts and the transfer log are guarded together. A slot counts as present only while it
 * is plugged and its function reports itself present.
 */
#include "usbapi/simbackend.h"

#include <cerrno>

namespace usbapi {

// mutex points into the owning backend, so the backend must outlive every SimInterface made from
// it.
struct SimBackend::Slot {
  std::string name;
  SimInterfaceDesc desc;
  std::shared_ptr<SimFunction> function;
  bool plugged = true;
  int opens = 0;
  int closes = 0;
  std::vector<SimTransfer> transfers;
  std::mutex* mutex;

  bool Present() { return plugged && function->Present(); }
};

namespace {

// Gone, and any value not listed, maps to ENODEV.
int ErrorOf(SimFunction::Result r) {
  switch (r) {
    case SimFunction::Result::Ok:
      return 0;
    case SimFunction::Result::Timeout:
      return ETIMEDOUT;
    case SimFunction::Result::Gone:
      break;
  }
  return ENODEV;
}

class SimInterface : public OpenInterface {
 public:
  explicit SimInterface(std::shared_ptr<SimBackend::Slot> slot) : slot_(std::move(slot)) {}
  ~SimInterface() override {
    std::lock_guard<std::mutex> lock(*slot_->mutex);
    ++slot_->closes;
  }

  int DeviceDescriptor(USB_DEVICE_DESCRIPTOR& out) override {
    std::lock_guard<std::mutex> lock(*slot_->mutex);
    if (!slot_->Present()) return ENODEV;
    const SimInterfaceDesc& d = slot_->desc;
    if (d.descriptorsFail) return EIO;
    // Fixed values except those taken from the description; the serial string index is 3 only when
    // a serial is set.
    out = USB_DEVICE_DESCRIPTOR{18, 1, 0x0200, d.deviceClass, d.deviceSubClass, d.deviceProtocol, 64,
                                d.vendorId, d.productId, 0x0100, 1, 2, BYTE(d.serial.empty() ? 0 : 3), 1};
    return 0;
  }

  int InterfaceDescriptor(USB_INTERFACE_DESCRIPTOR& out) override {
    std::lock_guard<std::mutex> lock(*slot_->mutex);
    if (!slot_->Present()) return ENODEV;
    const SimInterfaceDesc& d = slot_->desc;
    if (d.descriptorsFail) return EIO;
    out = USB_INTERFACE_DESCRIPTOR{9, 4, 0, 0, d.endpoints, d.interfaceClass, d.interfaceSubClass,
                                   d.interfaceProtocol, 0};
    return 0;
  }

  int SerialNumber(std::string& out) override {
    std::lock_guard<std::mutex> lock(*slot_->mutex);
    if (!slot_->Present()) return ENODEV;
    if (slot_->desc.serial.empty()) return EIO;
    out = slot_->desc.serial;
    return 0;
  }

  // One endpoint gives bulk-in only; two or more give both directions.
  bool HasBulkEndpoint(bool in) override { return slot_->desc.endpoints >= (in ? 1 : 2); }

  // A write is all or nothing: done is the full length on Ok and 0 otherwise. Every attempt is
  // logged, failures included, with the time-out as it was asked for.
  int BulkWrite(const void* data, std::size_t length, DWORD timeoutMs, std::size_t* done) override {
    std::lock_guard<std::mutex> lock(*slot_->mutex);
    SimFunction::Result r = slot_->Present()
                                ? slot_->function->HostWrite(static_cast<const BYTE*>(data), length)
                                : SimFunction::Result::Gone;
    *done = r == SimFunction::Result::Ok ? length : 0;
    slot_->transfers.push_back({false, length, timeoutMs, *done, r});
    return ErrorOf(r);
  }

  int BulkRead(void* buffer, std::size_t length, DWORD timeoutMs, std::size_t* done) override {
    std::lock_guard<std::mutex> lock(*slot_->mutex);
    *done = 0;
    SimFunction::Result r = slot_->Present()
                                ? slot_->function->HostRead(static_cast<BYTE*>(buffer), length, done)
                                : SimFunction::Result::Gone;
    // Discards any count HostRead set before failing, so a failed read always reports 0 bytes.
    if (r != SimFunction::Result::Ok) *done = 0;
    slot_->transfers.push_back({true, length, timeoutMs, *done, r});
    return ErrorOf(r);
  }

 private:
  std::shared_ptr<SimBackend::Slot> slot_;
};

}  // namespace

std::string SimBackend::Plug(const SimInterfaceDesc& desc, std::shared_ptr<SimFunction> function) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto slot = std::make_shared<Slot>();
  // No slot is removed, so numbering by count keeps names unique: the first plug gives "sim:1",
  // the second "sim:2".
  slot->name = "sim:" + std::to_string(slots_.size() + 1);
  slot->desc = desc;
  slot->function = std::move(function);
  slot->mutex = &mutex_;
  slots_.push_back(slot);
  return slot->name;
}

// Find takes and releases the mutex itself, so the lock is taken only afterwards. The slot stays
// in the list, and calls on open handles that check presence then fail with ENODEV.
void SimBackend::Unplug(const std::string& name) {
  if (auto slot = Find(name)) {
    std::lock_guard<std::mutex> lock(mutex_);
    slot->plugged = false;
  }
}

std::vector<std::string> SimBackend::Interfaces() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  for (auto& slot : slots_)
    if (slot->Present()) names.push_back(slot->name);
  return names;
}

std::unique_ptr<OpenInterface> SimBackend::Open(const std::string& name, int* error) {
  std::shared_ptr<Slot> slot = Find(name);
  std::lock_guard<std::mutex> lock(mutex_);
  // An unknown name gives ENOENT; a known one that is unplugged or absent gives ENODEV.
  if (!slot || !slot->Present()) {
    *error = slot ? ENODEV : ENOENT;
    return nullptr;
  }
  ++slot->opens;
  return std::make_unique<SimInterface>(slot);
}

std::shared_ptr<SimBackend::Slot> SimBackend::Find(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& slot : slots_)
    if (slot->name == name) return slot;
  return nullptr;
}

// For an unknown name, the counts are 0 and the transfer list is empty.
int SimBackend::Opens(const std::string& name) const {
  auto slot = Find(name);
  std::lock_guard<std::mutex> lock(mutex_);
  return slot ? slot->opens : 0;
}

int SimBackend::Closes(const std::string& name) const {
  auto slot = Find(name);
  std::lock_guard<std::mutex> lock(mutex_);
  return slot ? slot->closes : 0;
}

std::vector<SimTransfer> SimBackend::Transfers(const std::string& name) const {
  auto slot = Find(name);
  std::lock_guard<std::mutex> lock(mutex_);
  return slot ? slot->transfers : std::vector<SimTransfer>{};
}

}  // namespace usbapi
