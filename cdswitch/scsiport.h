// The two system calls a SCSI command needs, behind a seam so that the
// command path can run against a scripted device.
#pragma once

class ScsiPort {
 public:
  virtual ~ScsiPort() = default;
  virtual int Open(const char* path) = 0;  // a file descriptor, or -1
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual void Close(int fd) = 0;
};

// The real calls: open for reading and writing, ioctl, close.
ScsiPort& SystemScsiPort();
