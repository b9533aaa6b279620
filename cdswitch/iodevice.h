// The SCSI service object: finds one device by the configuration's device
// filter and sends it SCSI commands through SG_IO.
#pragma once

#include <string>
#include <vector>

#include "cdswitch/iointerface.h"
#include "cdswitch/scsidrives.h"
#include "cdswitch/scsiport.h"

class CIODevice : public IOInterface {
 public:
  CIODevice();
  explicit CIODevice(ScsiPort& port);  // for tests: a scripted device
  ~CIODevice() override;
  CIODevice(const CIODevice&) = delete;
  CIODevice& operator=(const CIODevice&) = delete;

  using IOInterface::Read;
  using IOInterface::Write;
  bool Read(const unsigned char* cdb, unsigned int cdbLength, unsigned char* buffer, unsigned int bufferLength,
            unsigned int timeoutSeconds) override;
  bool Write(const unsigned char* cdb, unsigned int cdbLength, const unsigned char* data, unsigned int dataLength,
             unsigned int timeoutSeconds) override;
  bool Open(int deviceType, const char* name) override;

  const DeviceRecord& Record() const { return record_; }

 private:
  // Transferred byte count, or -1 when the command failed.
  long Command(const unsigned char* cdb, unsigned int cdbLength, bool fromDevice, unsigned char* data,
               unsigned int dataLength, unsigned int timeoutSeconds);
  void CloseDevice();

  ScsiPort& port_;
  DeviceRecord record_;
};

// The device filter of config.ini's DEVICEINFO section: every IsUSBType
// entry from its fifth character on. An entry shorter than four characters
// gives no pattern; one of exactly four gives the empty pattern.
std::vector<std::string> CdromPatterns(const std::vector<std::string>& usbTypes);

// A device name matches when it holds one of the patterns and "ORVO" (both
// case-sensitive).
bool MatchesCdromFilter(const std::string& name, const std::vector<std::string>& patterns);
