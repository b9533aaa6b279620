#include "bench/support/gbench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Reported = benchmark::BenchmarkReporter::Run;
using Rows = std::vector<Reported>;

// A repetition's row: five iterations in the time given.
Reported Row(const std::string& name, double seconds) {
  Reported row;
  row.run_name.function_name = name;
  row.iterations = 5;
  row.real_accumulated_time = seconds;
  return row;
}

// An aggregate row of three repetitions: Google Benchmark gives it their
// number as its iterations.
Reported Aggregate(const std::string& name, const std::string& aggregate, double seconds) {
  Reported row = Row(name, seconds);
  row.run_type = Reported::RT_Aggregate;
  row.aggregate_name = aggregate;
  row.iterations = 3;
  return row;
}

Reported Failed(const std::string& name) {
  Reported row = Row(name, 1);
  row.error_occurred = true;
  return row;
}

// The rows of --benchmark_repetitions=3 as Google Benchmark reports them:
// the repetitions, then the mean, median, stddev and cv rows. The times of
// the mean, median and stddev rows are those of the repetitions scaled from
// their five iterations to the three repetitions (the mean of 2.5 s over
// five iterations is 0.5 s an iteration, given as 1.5 s over three); cv is
// a ratio and stays as it is.
Rows Repeated(const std::string& name) {
  return {Row(name, 2.0),
          Row(name, 2.0),
          Row(name, 3.5),
          Aggregate(name, "mean", 1.5),
          Aggregate(name, "median", 1.2),
          Aggregate(name, "stddev", 0.52),
          Aggregate(name, "cv", 0.346)};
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
