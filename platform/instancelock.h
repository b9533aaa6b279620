// One running instance of a program per user: an exclusive lock on a file,
// which the kernel releases when the process ends, so a crashed instance
// never blocks the next start.
//
// The lock file is <dir>/<name>.lock with dir PARVO_LOCK_DIR when set, else
// $XDG_RUNTIME_DIR, else /tmp (there with the user id in the name).
#pragma once

#include <string>

namespace plat {

class InstanceLock {
 public:
  enum class Result { Acquired, HeldElsewhere, Failed };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock of the name without waiting. HeldElsewhere when another
  // holder (another process, or another InstanceLock) has it; Failed when
  // the lock file cannot be opened.
  Result Acquire(const std::string& name);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

std::string InstanceLockPath(const std::string& name);

}  // namespace plat
