// A serial port on one end of a pseudo-terminal, with a stop event, for
// tests that play the phone on the other end. I/O time-outs are scaled down
// so a wait that must run out runs out quickly.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/event.h"
#include "platform/handle.h"
#include "platform/serialport.h"
#include "platform/timing.h"
#include "testing/support/pty.h"

namespace ferrel_test {

inline std::string S(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

class PtyPortTest : public ::testing::Test {
 protected:
  PtyPortTest() {
    stop = plat::CreateEvent();
    port = plat::OpenSerialDevice(pty.SlavePath());
  }
  ~PtyPortTest() override {
    plat::CloseHandle(port);
    plat::CloseHandle(stop);
  }

  plat::RealClock fastIo{1.0, 0.34, 200};
  plat::ScopedTiming timing{fastIo};
  testsupport::PtyPair pty;
  HANDLE stop = nullptr;
  HANDLE port = INVALID_HANDLE_VALUE;
};

}  // namespace ferrel_test
