// Start of a program whose runs Google Benchmark times: "--size BYTES" is
// the program's own, every other option is Google Benchmark's. The rows
// Google Benchmark reports, kept, and the figure a program's summary takes
// from them.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// Takes --size out of the command line (size keeps its default without it)
// and hands the rest to Google Benchmark. False for an option neither knows.
bool InitBenchmark(int argc, char** argv, std::size_t& size);

// Google Benchmark's table as it prints it, and every row it reported kept.
class RowKeeper : public benchmark::ConsoleReporter {
 public:
  RowKeeper() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    rows.insert(rows.end(), runs.begin(), runs.end());
  }
  std::vector<Run> rows;
};

// The real seconds of one iteration of the named benchmark among the rows
// reported: its mean row when it ran repetitions, else its runs' time over
// their iterations. Never a median, stddev, cv or other aggregate row. 0 when
// it has no rows or one of them failed.
double MeanSeconds(const std::vector<benchmark::BenchmarkReporter::Run>& rows, const std::string& name);

}  // namespace bench
