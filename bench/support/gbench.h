// Start of a program whose runs Google Benchmark times: "--size BYTES" is
// the program's own, every other option is Google Benchmark's.
#pragma once

#include <cstddef>

namespace bench {

// Takes --size out of the command line (size keeps its default without it)
// and hands the rest to Google Benchmark. False for an option neither knows.
bool InitBenchmark(int argc, char** argv, std::size_t& size);

}  // namespace bench
