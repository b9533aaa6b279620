// Objects behind a HANDLE. Every layer object derives from HandleObject so
// that one CloseHandle serves events and ports alike.
#pragma once

#include <memory>

#include "platform/wintypes.h"

namespace plat {

enum class HandleKind { Event, Port };

class HandleObject {
 public:
  explicit HandleObject(HandleKind kind) : kind_(kind) {}
  virtual ~HandleObject();
  HandleObject(const HandleObject&) = delete;
  HandleObject& operator=(const HandleObject&) = delete;

  HandleKind Kind() const { return kind_; }
  // The file descriptor that becomes readable when the object is ready.
  virtual int PollFd() const = 0;

 private:
  HandleKind kind_;
};

// Registers a new object and returns its handle; the handle owns it until
// CloseHandle.
HANDLE AdoptHandle(HandleObject* object);

// The live object behind h when it is of the given kind, else null. The
// object stays alive while the returned reference is held, also when another
// thread closes the handle meanwhile.
std::shared_ptr<HandleObject> FromHandle(HANDLE h, HandleKind kind);

template <class T>
std::shared_ptr<T> FromHandleAs(HANDLE h, HandleKind kind) {
  return std::static_pointer_cast<T>(FromHandle(h, kind));
}

// Closes an event or a port; false for null, INVALID_HANDLE_VALUE or a
// handle that names no live object.
BOOL CloseHandle(HANDLE h);

}  // namespace plat
