// marker: the normal worker's image marker search over an image (64 MiB)
// that does not hold the marker, so the whole file is read; MiB/s.
//   marker [--size BYTES] [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/benchfolder.h"
#include "bench/support/gbench.h"
#include "engine/worker/imagechecks.h"

namespace {

std::string g_image;
std::size_t g_size = 64u << 20;

void SearchMarker(benchmark::State& state) {
  for (auto _ : state) {
    if (ContainsMarker(g_image) != 0) state.SkipWithError("the search went wrong");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_size));
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitBenchmark(argc, argv, g_size)) return 2;

  bench::BenchFolder folder;
  g_image = folder.File("app.bin", bench::Pattern(g_size, 6));
  benchmark::RegisterBenchmark("marker/search", SearchMarker)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
