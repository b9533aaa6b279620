/*
 * Runs the phonesim program as a child process and judges its download. The constructor reads the
 * first output line to learn that the phone serves its port. Finish stops the phone with SIGTERM,
 * parses its last line as the wire report and compares the flash file it left with the image. End
 * clears pid_, so a destructor that runs after Finish signals nothing.
 */
#include "bench/support/phoneprocess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/support/childprocess.h"

namespace bench {
namespace {

// The simulated phone's boot-block record puts the main image here in its
// NOR flash.
constexpr std::size_t kMainImageAddress = 0x20000;

bool HoldsImage(const std::string& flashFile, const std::string& imageFile) {
  std::string flash;
  std::string image;
  // The image must be non-empty and lie whole at kMainImageAddress: a 20000-byte image needs a
  // flash file of at least 0x20000 + 20000 bytes.
  return testsupport::ReadFile(flashFile, flash) && testsupport::ReadFile(imageFile, image) && !image.empty() &&
         flash.size() >= kMainImageAddress + image.size() &&
         flash.compare(kMainImageAddress, image.size(), image) == 0;
}

}  // namespace

double WireSeconds(const WireBytes& wire, int baud) {
  // For example, 9600 bytes in all at 9600 baud give 10 seconds.
  return static_cast<double>(wire.Total()) * 10.0 / static_cast<double>(baud);
}

PhoneProcess::PhoneProcess(const std::string& portDir, const std::string& comName, int baud) {
  pid_ = SpawnWithOutput({PHONESIM_PROGRAM, "--com", comName, "--port-dir", portDir, "--mode", "bootrom", "--baud",
                          std::to_string(baud), "--flash-out", flashDir_ / "flash.bin"},
                         output_);
  if (pid_ < 0) return;
  // The phone names its port once it serves it.
  std::string line;
  // The phone counts as serving only when the first line read starts with comName and a space,
  // such as "COM1 ...".
  serving_ = ReadLine(output_, line, 10000) && line.rfind(comName + " ", 0) == 0;
}

PhoneProcess::~PhoneProcess() {
  std::string unused;
  End(unused);
  if (output_ >= 0) ::close(output_);
}

bool PhoneProcess::End(std::string& lastLine) {
  if (pid_ < 0) return false;
  ::kill(pid_, SIGTERM);
  const bool told = ReadLine(output_, lastLine, 10000);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return told;
}

bool PhoneProcess::Finish(const std::string& image, WireBytes& wire) {
  std::string text;
  unsigned long long sent = 0;
  unsigned long long received = 0;
  if (!End(text) || std::sscanf(text.c_str(), "wire: sent %llu received %llu", &sent, &received) != 2) return false;
  wire.sent = sent;
  wire.received = received;
  // The phone wrote its flash before its last line.
  return HoldsImage(flashDir_ / "flash.bin", image);
}

}  // namespace bench
