/*
 * Implements manual-reset events on nonblocking eventfds that are registered as handles. Setting
 * writes 1 to the counter and resetting reads it back to zero. An event counts as set whenever
 * poll finds its descriptor readable. The waits look up every handle, poll all descriptors against
 * a single deadline and report the lowest ready index.
 */
#include "platform/event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/pollwait.h"

namespace plat {
namespace {

// The object owns the descriptor; it is closed once the handle table and every waiter have let go.
class Event final : public HandleObject {
 public:
  explicit Event(int fd) : HandleObject(HandleKind::Event), fd_(fd) {}
  ~Event() override { ::close(fd_); }
  int PollFd() const override { return fd_; }

 private:
  int fd_;
};

std::shared_ptr<HandleObject> EventOf(HANDLE h) { return FromHandle(h, HandleKind::Event); }

// A zero timeout makes this a check, never a wait.
bool Ready(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

}  // namespace

HANDLE CreateEvent(bool initiallySignalled) {
  int fd = ::eventfd(initiallySignalled ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return nullptr;
  return AdoptHandle(new Event(fd));
}

BOOL SetEvent(HANDLE h) {
  auto e = EventOf(h);
  if (!e) return FALSE;
  // An event that is already set is left alone, so repeated sets keep the counter at 1 and a
  // single reset clears it.
  if (Ready(e->PollFd())) return TRUE;
  std::uint64_t one = 1;
  // EAGAIN means the counter is full, and the event is still signalled, so it counts as success.
  return ::write(e->PollFd(), &one, sizeof one) == sizeof one || errno == EAGAIN;
}

BOOL ResetEvent(HANDLE h) {
  auto e = EventOf(h);
  if (!e) return FALSE;
  std::uint64_t value;
  // Each read takes the whole counter and zeroes it. Because the descriptor is nonblocking, the
  // loop ends on EAGAIN once the counter is zero.
  while (::read(e->PollFd(), &value, sizeof value) == sizeof value) {
  }
  return TRUE;
}

bool IsEventSet(HANDLE h) {
  auto e = EventOf(h);
  return e && Ready(e->PollFd());
}

int EventPollFd(HANDLE h) {
  auto e = EventOf(h);
  return e ? e->PollFd() : -1;
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &h, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* events, DWORD milliseconds) {
  if (count == 0 || events == nullptr) return WAIT_FAILED;
  // The held references keep every descriptor open while poll uses it, even if another thread
  // closes a handle meanwhile.
  std::vector<std::shared_ptr<HandleObject>> held;
  std::vector<pollfd> fds;
  for (DWORD i = 0; i < count; ++i) {
    auto e = EventOf(events[i]);
    if (!e) return WAIT_FAILED;
    fds.push_back({e->PollFd(), POLLIN, 0});
    held.push_back(std::move(e));
  }
  // One deadline covers the whole call, so going round the loop again never lengthens the wait.
  const Deadline deadline = DeadlineAfter(milliseconds);
  for (;;) {
    for (auto& p : fds) p.revents = 0;
    int n = PollUntil(fds.data(), fds.size(), deadline);
    if (n < 0) return WAIT_FAILED;
    if (n == 0) return WAIT_TIMEOUT;
    // Scanning from index 0 yields the lowest ready index. A descriptor that reports neither
    // POLLIN nor an error sends the loop back to poll.
    for (DWORD i = 0; i < count; ++i) {
      if (fds[i].revents & POLLIN) return WAIT_OBJECT_0 + i;
      if (fds[i].revents & (POLLERR | POLLNVAL)) return WAIT_FAILED;
    }
  }
}

}  // namespace plat
