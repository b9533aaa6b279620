// The device interface that GetSCSIService hands out: SCSI commands to one
// device chosen by Open.
#pragma once

class IOInterface {
 public:
  // Read and Write with a time-out of 3 seconds.
  virtual bool Read(const unsigned char* cdb, unsigned int cdbLength, unsigned char* buffer,
                    unsigned int bufferLength);
  virtual bool Read(const unsigned char* cdb, unsigned int cdbLength, unsigned char* buffer,
                    unsigned int bufferLength, unsigned int timeoutSeconds) = 0;
  virtual bool Write(const unsigned char* cdb, unsigned int cdbLength, const unsigned char* data,
                     unsigned int dataLength);
  virtual bool Write(const unsigned char* cdb, unsigned int cdbLength, const unsigned char* data,
                     unsigned int dataLength, unsigned int timeoutSeconds) = 0;
  // Device types: 0 disks, 1 CD-ROM drives, 2 serial ports. True when a
  // device matched, whether or not it could be opened.
  virtual bool Open(int deviceType, const char* name) = 0;
  virtual ~IOInterface() = default;
};

extern "C" {
// Finds the phone's CD-ROM drive and sends it the command that switches it
// to its serial ports. Quiet: nothing is reported.
void ChangeCDROM2Port();
IOInterface* GetSCSIService();
// Destroys a service object; null is ignored.
void ReleaseSCSIService(IOInterface* service);
}
