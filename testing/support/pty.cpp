/*
 * Opens a pseudo-terminal pair at construction and keeps a descriptor to the slave side open for
 * the object's life. A test writes to and reads from the master side while the code under test
 * opens the slave by its path. HangUp closes both descriptors early; because each is then set to
 * -1, the destructor closes nothing more.
 */
#include "testing/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

PtyPair::PtyPair() {
  // O_NOCTTY keeps the master from becoming the test process's controlling terminal.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname");
  slavePath_ = name;
  // Hold the slave open, raw, so the master never sees a hang-up between the
  // client's opens and nothing is echoed.
  slaveHold_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t;
  ::tcgetattr(slaveHold_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slaveHold_, TCSANOW, &t);
}

PtyPair::~PtyPair() {
  if (slaveHold_ >= 0) ::close(slaveHold_);
  if (master_ >= 0) ::close(master_);
}

void PtyPair::Send(const std::string& bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("pty write");
    done += static_cast<size_t>(n);
  }
}

std::string PtyPair::Receive(int ms, size_t want) const {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // With the default want (the largest size_t), the loop runs until the deadline, a poll failure
  // or the end of data.
  while (out.size() < want) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    // A POLLHUP without POLLIN, as after the slave side closes, ends the read.
    if (!(p.revents & POLLIN)) break;
    char buf[4096];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void PtyPair::HangUp() {
  if (slaveHold_ >= 0) ::close(slaveHold_);
  slaveHold_ = -1;
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace testsupport
