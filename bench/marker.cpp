// marker: the normal worker's image marker search over an image (64 MiB)
// that does not hold the marker, so the whole file is read; GiB/s. The file
// is searched once before the timing, so that the timed searches find it in
// the page cache and measure the search, not the disk.
//   marker [--size BYTES] [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/support/benchfolder.h"
#include "bench/support/gbench.h"
#include "bench/support/report.h"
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
  if (ContainsMarker(g_image) != 0) return 1;
  benchmark::RegisterBenchmark("marker/search", SearchMarker)->UseRealTime()->Unit(benchmark::kMillisecond);
  bench::RowKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();

  const double seconds = bench::MeanSeconds(keeper.rows, "marker/search");
  if (seconds <= 0) return 1;
  std::printf("\nmarker: %zu bytes without the marker searched, the file in the page cache; the mean time of a"
              " search\n", g_size);
  bench::PrintRatio("marker search: GiB per second", static_cast<double>(g_size) / (1 << 30) / seconds,
                    bench::Target::AtLeast, 1);
  return 0;
}
