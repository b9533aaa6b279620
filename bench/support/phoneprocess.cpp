#include "bench/support/phoneprocess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/support/childprocess.h"

namespace bench {

double WireSeconds(const WireBytes& wire, int baud) {
  return static_cast<double>(wire.Total()) * 10.0 / static_cast<double>(baud);
}

PhoneProcess::PhoneProcess(const std::string& portDir, const std::string& comName, int baud) {
  pid_ = SpawnWithOutput({PHONESIM_PROGRAM, "--com", comName, "--port-dir", portDir, "--mode", "bootrom", "--baud",
                          std::to_string(baud)},
                         output_);
  if (pid_ < 0) return;
  // The phone names its port once it serves it.
  std::string line;
  serving_ = ReadLine(output_, line, 10000) && line.rfind(comName + " ", 0) == 0;
}

PhoneProcess::~PhoneProcess() {
  WireBytes unused;
  Finish(unused);
  if (output_ >= 0) ::close(output_);
}

bool PhoneProcess::Finish(WireBytes& wire) {
  if (pid_ < 0) return false;
  ::kill(pid_, SIGTERM);
  std::string text;
  ReadLine(output_, text, 10000);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  unsigned long long sent = 0;
  unsigned long long received = 0;
  if (std::sscanf(text.c_str(), "wire: sent %llu received %llu", &sent, &received) != 2) return false;
  wire.sent = sent;
  wire.received = received;
  return true;
}

}  // namespace bench
