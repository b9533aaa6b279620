#include "bench/support/phoneprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace bench {
namespace {

// Reads from fd until a line is complete in text or the time is up.
bool ReadLine(int fd, std::string& text, int timeoutMs) {
  while (text.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

double WireSeconds(const WireBytes& wire, int baud) {
  return static_cast<double>(wire.Total()) * 10.0 / static_cast<double>(baud);
}

PhoneProcess::PhoneProcess(const std::string& portDir, const std::string& comName, int baud) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  const std::string rate = std::to_string(baud);
  std::vector<std::string> args = {PHONESIM_PROGRAM, "--com", comName, "--port-dir", portDir,
                                   "--mode", "bootrom", "--baud", rate};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = ::posix_spawn(&pid_, PHONESIM_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  output_ = pipeFds[0];
  if (spawned != 0) {
    pid_ = -1;
    return;
  }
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
