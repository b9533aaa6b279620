// A simulated phone in a process of its own (the phonesim program), so that
// what the host process spends is its own alone. The phone paces its line at
// the given rate and, when it ends, tells the bytes that went over the wire
// and leaves its flash in a file, which is compared with the image.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "testing/support/tempdir.h"

namespace bench {

struct WireBytes {
  std::uint64_t sent = 0;      // by the phone
  std::uint64_t received = 0;  // by the phone
  std::uint64_t Total() const { return sent + received; }
};

// The time the line needs for the bytes: 10 bits a byte at the rate.
double WireSeconds(const WireBytes& wire, int baud);

class PhoneProcess {
 public:
  // Starts the phone in boot-ROM download mode as comName of the port table
  // in portDir, and waits until it serves its port.
  PhoneProcess(const std::string& portDir, const std::string& comName, int baud);
  ~PhoneProcess();
  PhoneProcess(const PhoneProcess&) = delete;
  PhoneProcess& operator=(const PhoneProcess&) = delete;

  bool Serving() const { return serving_; }
  // Ends the phone and reads its wire report. True when it gave one and its
  // flash holds the bytes of the image file, byte for byte, where the main
  // image goes: only then does its download count as done.
  bool Finish(const std::string& image, WireBytes& wire);

 private:
  // Ends the phone and reads the line it prints last; false when it was not
  // running or printed none.
  bool End(std::string& lastLine);

  testsupport::TempDir flashDir_;  // where the phone leaves its flash
  pid_t pid_ = -1;
  int output_ = -1;  // the phone's standard output
  bool serving_ = false;
};

}  // namespace bench
