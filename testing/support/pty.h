// A pseudo-terminal pair for tests that play the far end of a serial port.
#pragma once

#include <string>

namespace testsupport {

class PtyPair {
 public:
  PtyPair();  // the slave side is set raw
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int Master() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }
  // Writes all bytes to the master side.
  void Send(const std::string& bytes) const;
  // Reads what arrives at the master side within ms milliseconds, stopping
  // early once at least want bytes are there.
  std::string Receive(int ms, size_t want = static_cast<size_t>(-1)) const;
  // Closes the master side: the slave side sees a hang-up.
  void HangUp();

 private:
  int master_ = -1;
  int slaveHold_ = -1;
  std::string slavePath_;
};

}  // namespace testsupport
