// scaling: the normal worker on N ports at once (N = 1, 4, 16, 64), one
// simulated phone per pseudo-terminal, each phone in a process of its own at
// an emulated line rate, so the runs are limited by their lines. Per N: the
// aggregate throughput against N times that of one port, the host process's
// resident memory per running port, and its CPU seconds per MiB downloaded.
// A port counts as done when its worker posted SUCCESS and its phone's flash
// holds the image byte for byte; a count with a port that is not done is
// shown as failed, without the figures of the bytes downloaded.
// Each N runs in a host process started afresh for it (the program runs
// itself with --row N), so no count finds the allocator's pools that an
// earlier one left.
//   scaling [--size BYTES] [--baud RATE] [--ports 1,4,16,64] [--pause-scale F] [--io-scale F]
//   scaling --row N [...]: N ports in this process, the figures on one line
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/childprocess.h"
#include "bench/support/downloadsetting.h"
#include "bench/support/phoneprocess.h"
#include "bench/support/report.h"
#include "bench/support/workerruns.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;

// Resident bytes of this process now.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double CpuSeconds() {
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// The most resident memory seen while it lives, sampled every 50 ms; the
// CPU time it takes itself is kept apart from the workers'.
class PeakSampler {
 public:
  PeakSampler() : peak_(ResidentBytes()), thread_([this] {
    while (!done_) {
      peak_ = std::max(peak_.load(), ResidentBytes());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    timespec own{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own);
    cpuSeconds_ = static_cast<double>(own.tv_sec) + static_cast<double>(own.tv_nsec) / 1e9;
  }) {}
  // Ends the sampling: the peak in bytes, and the sampler's CPU seconds.
  double Stop(double& cpuSeconds) {
    done_ = true;
    thread_.join();
    cpuSeconds = cpuSeconds_;
    return peak_;
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<double> peak_;
  double cpuSeconds_ = 0;
  std::thread thread_;
};

struct Result {
  int ports = 0;
  bool ok = false;
  double wallSeconds = 0;
  double residentPerPort = 0;  // bytes
  double cpuSeconds = 0;
};

Result RunPorts(int count, int baud, const std::string& image, const bench::BenchFolder& folder) {
  Result r;
  r.ports = count;
  std::vector<std::unique_ptr<bench::PhoneProcess>> phones;
  for (int com = 1; com <= count; ++com) {
    phones.push_back(std::make_unique<bench::PhoneProcess>(folder.PortDir(), "COM" + std::to_string(com), baud));
    if (!phones.back()->Serving()) return r;
  }
  const double before = ResidentBytes();
  const double cpuBefore = CpuSeconds();
  PeakSampler sampler;
  const auto start = Clock::now();
  r.ok = bench::WorkerRuns(count, baud, image).Run();
  r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  double samplerCpu = 0;
  r.residentPerPort = (sampler.Stop(samplerCpu) - before) / count;
  r.cpuSeconds = CpuSeconds() - cpuBefore - samplerCpu;
  for (auto& phone : phones) {
    bench::WireBytes wire;
    r.ok = phone->Finish(image, wire) && r.ok;
  }
  return r;
}

// The options a row's process is given besides --row.
constexpr const char* kPassedOn[] = {"size", "baud", "pause-scale", "io-scale"};

// One row: this program run afresh with --row count.
Result RunFresh(int count, const bench::Options& options) {
  Result r;
  r.ports = count;
  std::vector<std::string> args = {"/proc/self/exe", "--row", std::to_string(count)};
  for (const char* name : kPassedOn) {
    args.push_back(std::string("--") + name);
    args.push_back(options.Text(name));
  }
  int output = -1;
  const pid_t pid = bench::SpawnWithOutput(args, output);
  std::string line;
  const bool told = pid >= 0 && bench::ReadLine(output, line, -1);
  if (output >= 0) ::close(output);
  int status = 0;
  if (pid >= 0) ::waitpid(pid, &status, 0);
  int ok = 0;
  if (!told || std::sscanf(line.c_str(), "row %d %d %lf %lf %lf", &r.ports, &ok, &r.wallSeconds, &r.residentPerPort,
                           &r.cpuSeconds) != 5) {
    return r;
  }
  r.ok = ok != 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

std::vector<int> PortCounts(const std::string& list) {
  std::vector<int> counts;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) counts.push_back(std::stoi(item));
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Options options(bench::DownloadOptions("1048576", {{"ports", "1,4,16,64"}, {"row", "0"}}));
  if (!options.Parse(argc, argv)) return 2;
  if (const int count = static_cast<int>(options.Integer("row")); count > 0) {
    bench::DownloadSetting run(options);
    const Result r = RunPorts(count, run.baud, run.image, run.folder);
    std::printf("row %d %d %.9g %.9g %.9g\n", r.ports, r.ok ? 1 : 0, r.wallSeconds, r.residentPerPort, r.cpuSeconds);
    return r.ok ? 0 : 1;
  }
  const int baud = static_cast<int>(options.Integer("baud"));
  const std::size_t size = static_cast<std::size_t>(options.Integer("size"));

  std::vector<Result> results;
  for (int count : PortCounts(options.Text("ports"))) results.push_back(RunFresh(count, options));

  std::printf("scaling: normal workers, %zu bytes each at %d baud, phones in boot ROM, each port count in a fresh"
              " process\n", size, baud);
  bench::Table table({"ports", "wall s", "aggregate KiB/s", "x one port", "resident MiB/port", "CPU s/MiB"});
  const double oneWall = results.empty() || !results[0].ok || results[0].ports != 1 ? 0 : results[0].wallSeconds;
  bool ok = true;
  for (const Result& r : results) {
    ok = ok && r.ok;
    const double mib = static_cast<double>(size) * r.ports / kMiB;
    const double speedup = oneWall > 0 ? r.ports * oneWall / r.wallSeconds : 0;
    table.Add({std::to_string(r.ports), r.ok ? bench::Fixed(r.wallSeconds, 2) : "failed",
               r.ok ? bench::Fixed(mib * 1024 / r.wallSeconds, 1) : "-",
               r.ok && oneWall > 0 ? bench::Fixed(speedup, 2) : "-", bench::Fixed(r.residentPerPort / kMiB, 2),
               r.ok ? bench::Fixed(r.cpuSeconds / mib, 3) : "-"});
  }
  table.Print();
  for (const Result& r : results) {
    if (!r.ok) continue;
    if (oneWall > 0 && r.ports == 16) {
      bench::PrintRatio("16 ports: aggregate / one port", 16 * oneWall / r.wallSeconds, bench::Target::AtLeast, 15);
    }
    // From 16 ports on, what the process loads once weighs little per port.
    bench::PrintRatio(std::to_string(r.ports) + " ports: resident MiB per running port", r.residentPerPort / kMiB,
                      bench::Target::AtMost, r.ports >= 16 ? 0.6 : 2);
  }
  return ok ? 0 : 1;
}
