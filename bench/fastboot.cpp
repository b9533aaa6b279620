// fastboot: an image (64 MiB) flashed through the fastboot library to the
// simulated fastboot device on the simulated USB bus, against the same file's
// bytes pushed through the same bus by hand: the file read into memory, the
// download command, the data phase in 4096-byte transfers, flash, reboot.
// The ratio of their throughputs tells what the library adds. Each path
// times a fixed number of flashes, in every repetition when
// --benchmark_repetitions asks for several; the summary takes the mean
// time of a flash.
//   fastboot [--size BYTES] [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/benchfolder.h"
#include "bench/support/gbench.h"
#include "bench/support/report.h"
#include "fastboot/quarrin.h"
#include "fastboot/tests/bench.h"

namespace {

std::string g_image;
std::size_t g_size = 64u << 20;
constexpr int kFlashes = 5;

using Bus = quarrintest::Bench;  // a fresh device on a fresh bus, the backend in force while it lives

bool Flashed(const Bus& bus) {
  return bus.device.Downloads() == std::vector<std::uint64_t>{g_size} && bus.device.Reboots() == 1 &&
         bus.device.Partitions().at("system").flashes == 1;
}

void NoLog(int, const char*, ...) {}

void Library(benchmark::State& state) {
  DownloadParamArm11 param;
  param.ChoiceSystem = 1;
  param.SystemPath = g_image;
  for (auto _ : state) {
    state.PauseTiming();
    auto bus = std::make_unique<Bus>();
    state.ResumeTiming();
    const char ok = Quarrin(nullptr, param, NoLog);
    state.PauseTiming();
    if (!ok || !Flashed(*bus)) state.SkipWithError("the flash failed");
    bus.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_size));
}

// One command and its final status, by hand.
bool Command(usbapi::OpenInterface& usb, const std::string& command, const char* status) {
  std::size_t done = 0;
  char answer[64];
  return usb.BulkWrite(command.data(), command.size(), 1000, &done) == 0 &&
         usb.BulkRead(answer, sizeof answer, 1000, &done) == 0 && done >= 4 && std::memcmp(answer, status, 4) == 0;
}

bool PushByHand(const std::string& name) {
  std::ifstream file(g_image, std::ios::binary);
  std::unique_ptr<char[]> image(new char[g_size]);
  if (!file.read(image.get(), static_cast<std::streamsize>(g_size))) return false;
  int error = 0;
  std::unique_ptr<usbapi::OpenInterface> usb = usbapi::CurrentBackend().Open(name, &error);
  char command[32];
  std::snprintf(command, sizeof command, "download:%08zx", g_size);
  if (!usb || !Command(*usb, command, "DATA")) return false;
  for (std::size_t at = 0; at < g_size; at += 4096) {
    std::size_t done = 0;
    if (usb->BulkWrite(image.get() + at, std::min<std::size_t>(4096, g_size - at), 1000, &done) != 0) return false;
  }
  std::size_t done = 0;
  char answer[64];
  return usb->BulkRead(answer, sizeof answer, 1000, &done) == 0 && std::memcmp(answer, "OKAY", 4) == 0 &&
         Command(*usb, "flash:system", "OKAY") && Command(*usb, "reboot", "OKAY");
}

void ByHand(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto bus = std::make_unique<Bus>();
    state.ResumeTiming();
    const bool ok = PushByHand(bus->name);
    state.PauseTiming();
    if (!ok || !Flashed(*bus)) state.SkipWithError("the flash failed");
    bus.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_size));
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitBenchmark(argc, argv, g_size)) return 2;

  bench::BenchFolder folder;
  g_image = folder.File("system.img", bench::Pattern(g_size, 5));
  // A fixed number of flashes per path (per repetition), whatever one lasts.
  using Path = void (*)(benchmark::State&);
  for (auto [name, path] : {std::pair<const char*, Path>{"fastboot/library", Library}, {"fastboot/by_hand", ByHand}}) {
    benchmark::RegisterBenchmark(name, path)->Iterations(kFlashes)->UseRealTime()->Unit(benchmark::kMillisecond);
  }
  bench::RowKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();

  const double library = bench::MeanSeconds(keeper.rows, "fastboot/library");
  const double byHand = bench::MeanSeconds(keeper.rows, "fastboot/by_hand");
  if (library <= 0 || byHand <= 0) return 1;
  std::printf("\nfastboot: %zu bytes flashed through the simulated USB bus, %d flashes per path in each repetition;"
              " the mean time of a flash\n", g_size, kFlashes);
  bench::Table table({"path", "ms", "MiB/s"});
  for (auto [name, seconds] : {std::pair<const char*, double>{"library", library}, {"by hand", byHand}}) {
    table.Add({name, bench::Fixed(seconds * 1000, 1), bench::Fixed(static_cast<double>(g_size) / (1 << 20) / seconds, 1)});
  }
  table.Print();
  bench::PrintRatio("library / by hand (throughput)", byHand / library, bench::Target::AtLeast, 0.9);
  return 0;
}
