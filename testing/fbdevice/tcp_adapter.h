// The simulated fastboot device on a TCP port of the loopback interface, as
// the fastboot network transport carries it: the host opens with "FB01", the
// device answers "FB01", and from then on every packet in either direction
// is preceded by its length as 8 bytes, big-endian. One connection is served
// at a time; a new one may follow when it closes.
#pragma once

#include <atomic>
#include <thread>

#include "testing/fbdevice/device.h"

namespace fbdevice {

class TcpServer {
 public:
  explicit TcpServer(Device& device) : device_(device) {}
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // Listens on 127.0.0.1 at a free port and serves on a thread of its own.
  bool Start();
  int Port() const { return port_; }
  // Ends the serving thread (closing a connection in progress).
  void Stop();

 private:
  void Run();
  void Serve(int connection);
  // Waits until fd is readable; false when stopped or on a hang-up.
  bool WaitReadable(int fd);
  bool ReadAll(int fd, void* buffer, std::size_t length);

  Device& device_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
};

}  // namespace fbdevice
