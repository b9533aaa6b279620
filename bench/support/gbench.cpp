#include "bench/support/gbench.h"

#include <cstring>

namespace bench {

bool InitBenchmark(int argc, char** argv, std::size_t& size) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      size = std::stoul(argv[++i]);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

double MeanSeconds(const std::vector<benchmark::BenchmarkReporter::Run>& rows, const std::string& name) {
  using Run = benchmark::BenchmarkReporter::Run;
  const Run* mean = nullptr;
  double seconds = 0;
  double iterations = 0;
  for (const Run& row : rows) {
    if (row.run_name.function_name != name) continue;
    if (row.error_occurred) return 0;
    if (row.run_type == Run::RT_Aggregate && row.aggregate_name == "mean") mean = &row;
    if (row.run_type == Run::RT_Iteration) {
      seconds += row.real_accumulated_time;
      iterations += static_cast<double>(row.iterations);
    }
  }
  // Google Benchmark gives the mean row the number of repetitions as its
  // iteration count and, as its time, the mean time of an iteration times
  // that number: the two divide to the time its table prints for the row.
  if (mean) return mean->iterations > 0 ? mean->real_accumulated_time / static_cast<double>(mean->iterations) : 0;
  return iterations > 0 ? seconds / iterations : 0;
}

}  // namespace bench
