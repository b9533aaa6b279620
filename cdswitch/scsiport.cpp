/*
 * Binds ScsiPort to the real open, ioctl and close calls. SystemScsiPort hands out one
 * function-local static object shared by all callers.
 */
#include "cdswitch/scsiport.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

class SystemPort : public ScsiPort {
 public:
  int Open(const char* path) override { return ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC); }
  int Ioctl(int fd, unsigned long request, void* arg) override { return ::ioctl(fd, request, arg); }
  void Close(int fd) override { ::close(fd); }
};

}  // namespace

ScsiPort& SystemScsiPort() {
  static SystemPort port;
  return port;
}
