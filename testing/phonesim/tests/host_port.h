// The host's end of the simulated phone's line for the phone's own tests:
// a serial port opened through the port table, frames sent and received with
// the phone's framing.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/porttable.h"
#include "platform/serialport.h"
#include "testing/phonesim/sim_hdlc.h"

namespace phonesim {

class HostPort {
 public:
  HostPort(const std::string& portDir, const std::string& comName)
      : port_(plat::OpenSerialDevice(plat::PortTable(portDir).Resolve(comName))) {}
  ~HostPort() { plat::CloseHandle(port_); }
  HostPort(const HostPort&) = delete;
  HostPort& operator=(const HostPort&) = delete;

  bool IsOpen() const { return port_ != INVALID_HANDLE_VALUE; }

  // Sends the request (after `before`, sent as it is) and returns the
  // payload of the one reply frame; empty when none or a broken one came.
  Bytes Ask(const Bytes& request, const Bytes& before = {}) {
    Bytes out = before;
    Bytes framed = Frame(request);
    out.insert(out.end(), framed.begin(), framed.end());
    EXPECT_EQ(plat::WritePort(port_, out.data(), out.size(), 3000, nullptr), plat::IoResult::Ok);
    std::vector<InFrame> frames;
    Deframer d;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (frames.empty() && std::chrono::steady_clock::now() < until) {
      if (plat::WaitPortInput(port_, 20, nullptr) != plat::IoResult::Ok) continue;
      std::uint8_t buf[4096];
      long n = plat::ReadPort(port_, buf, sizeof buf);
      if (n > 0) d.Feed(buf, static_cast<size_t>(n), frames);
    }
    if (frames.size() != 1 || !frames[0].crcOk) return {};
    return frames[0].payload;
  }

 private:
  HANDLE port_;
};

}  // namespace phonesim
