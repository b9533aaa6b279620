/*
 * Wraps a serial device descriptor in a Port handle object and carries out port calls on it. Each
 * call looks up the handle and keeps a shared reference for its duration, so the object stays
 * alive while its descriptor is in use. Opening is non-blocking and locked, and sets raw 115200
 * 8N1. Writes and input waits poll the port together with the stop event's descriptor against one
 * deadline taken at the start, while reads never wait.
 */
#include "platform/serialport.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/event.h"
#include "platform/pollwait.h"
#include "platform/porttable.h"
#include "platform/timing.h"

namespace plat {
namespace {

class Port final : public HandleObject {
 public:
  explicit Port(int fd) : HandleObject(HandleKind::Port), fd_(fd) {}
  // Releases the flock taken in OpenSerialDevice, then closes the descriptor.
  ~Port() override {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  int PollFd() const override { return fd_; }

 private:
  int fd_;
};

int FdOf(HANDLE h, std::shared_ptr<HandleObject>& hold) {
  // hold keeps the object alive while the caller uses the returned descriptor; a handle that is
  // not a live port gives -1.
  hold = FromHandle(h, HandleKind::Port);
  return hold ? hold->PollFd() : -1;
}

// Polls the port for the given events and the stop event until the deadline.
IoResult PollPort(int fd, short events, HANDLE stop, const Deadline& deadline) {
  std::shared_ptr<HandleObject> stopHold =
      IsNullHandle(stop) ? nullptr : FromHandle(stop, HandleKind::Event);
  // A stop handle that is given but is not a live event fails at once instead of being ignored.
  if (!IsNullHandle(stop) && !stopHold) return IoResult::Failed;  // not a live event
  for (;;) {
    // poll ignores a -1 descriptor, so without a stop event only the port is watched; the array is
    // rebuilt on each pass because poll fills revents.
    pollfd p[2] = {{stopHold ? stopHold->PollFd() : -1, POLLIN, 0}, {fd, events, 0}};
    int n = PollUntil(p, 2, deadline);
    if (n < 0) return IoResult::Failed;
    // The order sets precedence: stop beats readiness, and readiness beats a hang-up, so data
    // queued before a hang-up can still be taken.
    if (p[0].revents & POLLIN) return IoResult::Stopped;
    if (p[1].revents & (POLLERR | POLLNVAL)) return IoResult::Failed;
    if (p[1].revents & events) return IoResult::Ok;
    if (p[1].revents & POLLHUP) return IoResult::Failed;
    // When n > 0 but no check matched, the loop polls again against the same deadline.
    if (n == 0) return IoResult::Timeout;
  }
}

bool ApplyLine(int fd, DWORD baud, BYTE byteSize, BYTE parity, BYTE stopBits) {
  struct termios2 tio;
  if (::ioctl(fd, TCGETS2, &tio) != 0) return false;
  // Clears input translation, parity checking, software flow control, output processing, line
  // mode, echo and signals, so bytes pass unchanged.
  tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CBAUD shifted by IBSHIFT is the input speed field; setting BOTHER in both fields lets c_ispeed
  // and c_ospeed carry any rate in bits per second.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  switch (byteSize) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    // Any byte size other than 5, 6 or 7 becomes 8.
    default: tio.c_cflag |= CS8; break;
  }
  // Parity values other than 1 and 2 mean none; stop-bit values other than 2 mean one.
  if (parity == 1) tio.c_cflag |= PARENB | PARODD;
  if (parity == 2) tio.c_cflag |= PARENB;
  if (stopBits == 2) tio.c_cflag |= CSTOPB;
  tio.c_cflag |= CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = baud;
  tio.c_ospeed = baud;
  // VMIN and VTIME at zero make read return at once with what is queued, which ReadPort relies on.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::ioctl(fd, TCSETS2, &tio) != 0) return false;
  // Raise DTR and RTS; a pseudo-terminal has no modem lines and refuses.
  int lines = TIOCM_DTR | TIOCM_RTS;
  (void)::ioctl(fd, TIOCMBIS, &lines);
  return true;
}

}  // namespace

HANDLE OpenSerialDevice(const std::string& devicePath, PortOpenError* error) {
  auto fail = [&](PortOpenError e) {
    if (error) *error = e;
    return INVALID_HANDLE_VALUE;
  };
  if (devicePath.empty()) return fail(PortOpenError::NotFound);
  int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // These three errno values mean the node is not there to use and map to NotFound; EBUSY maps
    // to Busy, anything else to Failed.
    if (errno == ENOENT || errno == ENXIO || errno == ENODEV) return fail(PortOpenError::NotFound);
    return fail(errno == EBUSY ? PortOpenError::Busy : PortOpenError::Failed);
  }
  // Exclusive use: TIOCEXCL keeps other users out, the lock keeps out other
  // opens that TIOCEXCL lets through (a privileged process).
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return fail(PortOpenError::Busy);
  }
  (void)::ioctl(fd, TIOCEXCL);
  // Every port starts at 115200, 8 bits, no parity and one stop bit; callers change this with
  // SetPortLine.
  if (!ApplyLine(fd, 115200, 8, 0, 0)) {
    ::close(fd);
    return fail(PortOpenError::Failed);
  }
  if (error) *error = PortOpenError::None;
  return AdoptHandle(new Port(fd));
}

HANDLE OpenSerialPort(const std::string& comName, PortOpenError* error) {
  // A fresh table resolves the name on each call, so a relinked name is followed; an unknown name
  // resolves to empty and ends as NotFound.
  return OpenSerialDevice(PortTable().Resolve(comName), error);
}

BOOL SetPortLine(HANDLE port, DWORD baud, BYTE byteSize, BYTE parity, BYTE stopBits) {
  std::shared_ptr<HandleObject> hold;
  int fd = FdOf(port, hold);
  // A zero rate is refused before any ioctl.
  return fd >= 0 && baud > 0 && ApplyLine(fd, baud, byteSize, parity, stopBits);
}

BOOL SetPortBaud(HANDLE port, DWORD baud) {
  std::shared_ptr<HandleObject> hold;
  int fd = FdOf(port, hold);
  if (fd < 0 || baud == 0) return FALSE;
  struct termios2 tio;
  if (::ioctl(fd, TCGETS2, &tio) != 0) return FALSE;
  // Only the speed fields change; framing and modes stay as ApplyLine set them.
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = baud;
  tio.c_ospeed = baud;
  return ::ioctl(fd, TCSETS2, &tio) == 0;
}

DWORD GetPortBaud(HANDLE port) {
  std::shared_ptr<HandleObject> hold;
  int fd = FdOf(port, hold);
  struct termios2 tio;
  if (fd < 0 || ::ioctl(fd, TCGETS2, &tio) != 0) return 0;
  // The output speed is reported; this code always sets both speeds to the same value.
  return tio.c_ospeed;
}

BOOL PurgePort(HANDLE port) {
  std::shared_ptr<HandleObject> hold;
  int fd = FdOf(port, hold);
  return fd >= 0 && ::ioctl(fd, TCFLSH, TCIOFLUSH) == 0;
}

BOOL FlushPort(HANDLE port) {
  std::shared_ptr<HandleObject> hold;
  int fd = FdOf(port, hold);
  if (fd < 0) return FALSE;
  // Wait for the output queue to drain, bounded: a peer that never reads
  // must not hold the caller.
  const Deadline deadline = DeadlineAfter(IoTimeout(3000));
  for (;;) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return FALSE;
    if (queued == 0) return TRUE;
    if (Passed(deadline)) return FALSE;
    ::usleep(1000);
  }
}

IoResult WritePort(HANDLE port, const void* data, std::size_t length, DWORD timeoutMs, HANDLE stop,
                   std::size_t* written) {
  std::size_t done = 0;
  if (written) *written = 0;
  std::shared_ptr<HandleObject> hold;
  int fd = FdOf(port, hold);
  if (fd < 0 || (data == nullptr && length > 0)) return IoResult::Failed;
  // A stop event that is already set gives Stopped before any byte is written.
  if (!IsNullHandle(stop) && IsEventSet(stop)) return IoResult::Stopped;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // One deadline covers the whole write, so partial writes do not restart the timeout.
  const Deadline deadline = DeadlineAfter(IoTimeout(timeoutMs));
  while (done < length) {
    ssize_t n = ::write(fd, bytes + done, length - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      if (written) *written = done;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return IoResult::Failed;
    // Checked after EAGAIN, so a full queue at the deadline gives Timeout without another poll.
    if (Passed(deadline)) return IoResult::Timeout;
    // Waits for room in the output queue, then writes again; a stop, hang-up or timeout returns
    // with *written holding the count so far.
    IoResult r = PollPort(fd, POLLOUT, stop, deadline);
    if (r != IoResult::Ok) return r;
  }
  return IoResult::Ok;
}

IoResult WaitPortInput(HANDLE port, DWORD timeoutMs, HANDLE stop) {
  std::shared_ptr<HandleObject> hold;
  int fd = FdOf(port, hold);
  if (fd < 0) return IoResult::Failed;
  // Only waits: nothing is read, so ReadPort follows to take the bytes.
  return PollPort(fd, POLLIN, stop, DeadlineAfter(IoTimeout(timeoutMs)));
}

long PortQueuedBytes(HANDLE port) {
  std::shared_ptr<HandleObject> hold;
  int fd = FdOf(port, hold);
  int queued = 0;
  if (fd < 0 || ::ioctl(fd, FIONREAD, &queued) != 0) return -1;
  return queued;
}

long ReadPort(HANDLE port, void* buffer, std::size_t length) {
  std::shared_ptr<HandleObject> hold;
  int fd = FdOf(port, hold);
  if (fd < 0 || buffer == nullptr) return -1;
  for (;;) {
    // The descriptor is non-blocking, so read returns at once.
    ssize_t n = ::read(fd, buffer, length);
    if (n > 0) return n;
    if (n == 0) {
      // Nothing read: either nothing is queued or the line is gone.
      pollfd p{fd, POLLIN, 0};
      // A zero-timeout poll tells a quiet line, which gives 0, from a hang-up or error, which
      // gives -1.
      if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return -1;
      return 0;
    }
    if (errno == EINTR) continue;
    // EAGAIN means nothing is queued yet and reads as 0, like an empty read.
    if (errno == EAGAIN) return 0;
    return -1;
  }
}

}  // namespace plat
