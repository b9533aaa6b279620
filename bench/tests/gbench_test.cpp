#include "bench/support/gbench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Reported = benchmark::BenchmarkReporter::Run;
using Rows = std::vector<Reported>;

Reported Row(const std::string& name, double seconds, const std::string& aggregate = "") {
  Reported row;
  row.run_name.function_name = name;
  row.iterations = 5;
  row.real_accumulated_time = seconds;
  if (!aggregate.empty()) {
    row.run_type = Reported::RT_Aggregate;
    row.aggregate_name = aggregate;
  }
  return row;
}

Reported Failed(const std::string& name) {
  Reported row = Row(name, 1);
  row.error_occurred = true;
  return row;
}

// The rows of --benchmark_repetitions=3 in the order Google Benchmark
// reports them: the repetitions, then the mean, median, stddev and cv rows.
Rows Repeated(const std::string& name) {
  return {Row(name, 2.0), Row(name, 2.0), Row(name, 3.5), Row(name, 2.5, "mean"), Row(name, 2.0, "median"),
          Row(name, 0.866, "stddev"), Row(name, 0.346, "cv")};
}

Rows Joined(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MeanSeconds, TakesTheMeanOfAFlashFromTheRows) {
  const Rows repeated = Repeated("flash");
  struct Case {
    const char* name;
    Rows rows;
    double seconds;
  } cases[] = {
      {"a plain run", {Row("flash", 2.5)}, 0.5},
      {"repetitions with mean, median, stddev and cv rows", repeated, 0.5},
      {"only the aggregate rows", {repeated.begin() + 3, repeated.end()}, 0.5},
      {"another benchmark's rows around them", Joined(Joined(Repeated("other"), repeated), {Row("other", 9)}), 0.5},
      {"a failed run", {Failed("flash")}, 0},
      {"a failed repetition", Joined({Failed("flash")}, repeated), 0},
      {"no rows of its own", Repeated("other"), 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(bench::MeanSeconds(c.rows, "flash"), c.seconds) << c.name;
}

}  // namespace
