// The serial line between the simulated phone and the host, at a line rate.
// A byte takes 10 bit times on the wire (start bit, eight data bits, stop
// bit); each direction carries one byte after the other, so bytes handed to a
// busy direction wait for it. The phone pauses until what it sends has left
// and until what it takes in could have arrived, so neither side sees the
// other's bytes sooner than the line would carry them. Bytes are counted as
// they go over the wire, escapes and flags included, paced or not.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/timing.h"

namespace phonesim {

class LinePacer {
 public:
  // baud 0: no pacing, the bytes are only counted. Pauses go through clock
  // and end at once when stop is set.
  LinePacer(int baud, plat::TimingService& clock, HANDLE stop = nullptr);
  LinePacer(const LinePacer&) = delete;
  LinePacer& operator=(const LinePacer&) = delete;

  bool Paced() const { return baud_ > 0; }
  // Before bytes go out to the host: pauses until the line has carried them.
  void Send(std::size_t bytes) { Carry(tx_, bytes); }
  // After bytes came in from the host: pauses until the line could have
  // carried them.
  void Receive(std::size_t bytes) { Carry(rx_, bytes); }

  std::uint64_t BytesSent() const { return tx_.bytes; }
  std::uint64_t BytesReceived() const { return rx_.bytes; }

 private:
  struct Direction {
    std::int64_t busyUntilNs = 0;  // on the clock's time line
    std::int64_t leftOverNs = 0;   // of the line's time past the end of the last pause
    std::atomic<std::uint64_t> bytes{0};
  };
  void Carry(Direction& direction, std::size_t bytes);

  const std::uint64_t baud_;
  plat::TimingService& clock_;
  HANDLE stop_;
  Direction tx_;
  Direction rx_;
};

}  // namespace phonesim
