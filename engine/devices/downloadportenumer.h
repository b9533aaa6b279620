// The download ports: the present ports of the Ports class that config.ini's
// DEVICEINFO filter lets through, each with its port type, filtered by
// PORTTYPE of section INTERFACE.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/common/inifile.h"
#include "engine/devices/deviceenumer.h"
#include "engine/devices/portfilter.h"

class CDownloadPortEnumer {
 public:
  // Reads the DEVICEINFO lists of config.ini in the program folder.
  CDownloadPortEnumer();
  virtual ~CDownloadPortEnumer();
  CDownloadPortEnumer(const CDownloadPortEnumer&) = delete;
  CDownloadPortEnumer& operator=(const CDownloadPortEnumer&) = delete;

  void Enumerate();
  int GetCount() const { return static_cast<int>(result_.size()); }
  // index must be below GetCount().
  const DownloadPort& GetAt(int index) const { return result_[static_cast<size_t>(index)]; }
  void Clear();

 private:
  std::vector<DownloadPort> result_;
  std::vector<std::string> friendlyNames_;
  CPortEnumer portEnumer_;
  CModemEnumer modemEnumer_;  // never run by the main program
  DeviceFilter filter_;
  std::unique_ptr<CIniFile> ini_;
};
