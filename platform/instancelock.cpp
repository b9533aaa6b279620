/*
 * Builds a lock-file path for a name from the environment. An InstanceLock holds an exclusive,
 * nonblocking flock on that file for as long as it keeps the descriptor open.
 */
#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace plat {

std::string InstanceLockPath(const std::string& name) {
  if (const char* d = std::getenv("PARVO_LOCK_DIR"); d && *d) return std::string(d) + "/" + name + ".lock";
  if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d) return std::string(d) + "/" + name + ".lock";
  // For example, name "tool" for user id 1000 gives "/tmp/tool-1000.lock".
  return "/tmp/" + name + "-" + std::to_string(::getuid()) + ".lock";
}

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
  // Acquiring again first drops any lock already held, so one object never keeps two descriptors.
  Release();
  // Never through a link: the folder may be shared with other users.
  int fd = ::open(InstanceLockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Failed;
  // flock belongs to the open file, so even a second open inside this same process gets
  // EWOULDBLOCK, which is reported as HeldElsewhere. Any other error is reported as Failed.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? Result::HeldElsewhere : Result::Failed;
  }
  fd_ = fd;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

}  // namespace plat
