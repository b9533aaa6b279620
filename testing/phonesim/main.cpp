// phonesim: runs a simulated phone on a pseudo-terminal until interrupted.
//   phonesim [--com COMn] [--port-dir DIR] [--mode diag|bootrom] [--baud RATE] [--flash-out FILE]
// It prints the COM name and the device node it serves. With --baud it paces
// its line at that rate both ways and, when it ends, prints the bytes that
// went over the wire: "wire: sent N received M". With --flash-out it writes,
// when it ends and before that line, its NOR flash from address 0 to the end
// of the furthest write into FILE.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "testing/phonesim/standard_phone.h"

namespace {
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// The NOR flash from address 0 to the end of the furthest write, as a
// reader of the whole array finds it; false when the file cannot be written.
bool WriteFlash(phonesim::PhoneSim& sim, const std::string& path) {
  phonesim::Bytes bytes;
  {
    auto lock = sim.Lock();
    const phonesim::FlashArray& nor = sim.Model().download.nor;
    std::uint32_t end = 0;
    for (const auto& [address, length] : nor.Programs()) end = std::max(end, address + length);
    bytes = nor.Read(0, end);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
  phonesim::PhoneSim::Options options;
  std::string flashOut;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--com") options.comName = argv[i + 1];
    else if (flag == "--port-dir") options.portDir = argv[i + 1];
    else if (flag == "--mode") options.startMode = std::strcmp(argv[i + 1], "bootrom") == 0 ? phonesim::Mode::BootRom : phonesim::Mode::Diag;
    else if (flag == "--baud" && std::atoi(argv[i + 1]) > 0) options.baud = std::atoi(argv[i + 1]);
    else if (flag == "--flash-out") flashOut = argv[i + 1];
    else {
      std::fprintf(stderr,
                   "usage: phonesim [--com COMn] [--port-dir DIR] [--mode diag|bootrom] [--baud RATE] [--flash-out FILE]\n");
      return 2;
    }
  }
  // The handlers are in place before the phone names its port, so whoever
  // ends it after that gets its last words. The signals stay blocked (in
  // the phone's thread too) except while the main thread waits for them.
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  sigset_t ending;
  sigset_t before;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigprocmask(SIG_BLOCK, &ending, &before);
  phonesim::PhoneSim sim(options);
  phonesim::MakeStandardPhone(sim);
  if (!sim.Start()) {
    std::fprintf(stderr, "phonesim: cannot create the port\n");
    return 1;
  }
  std::printf("%s %s\n", sim.ComName().c_str(), sim.DevicePath().c_str());
  std::fflush(stdout);
  while (!g_stop) sigsuspend(&before);
  sim.Stop();
  if (!flashOut.empty() && !WriteFlash(sim, flashOut)) {
    std::fprintf(stderr, "phonesim: cannot write the flash to %s\n", flashOut.c_str());
    return 1;
  }
  if (options.baud > 0) {
    phonesim::PhoneSim::WireBytes wire = sim.Wire();
    std::printf("wire: sent %llu received %llu\n", static_cast<unsigned long long>(wire.sent),
                static_cast<unsigned long long>(wire.received));
  }
  return 0;
}
