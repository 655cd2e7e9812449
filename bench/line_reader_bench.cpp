// Input translation throughput, in bytes of input per second: LineReader fed from memory, alone and
// with every line converted as the filter does, so the two figures show what each stage costs.
#include "converter.h"
#include "line_reader.h"
#include "memory_input.h"
#include "sample_lines.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace namari::bench {
namespace {

// Reads all of the sample input once per iteration; with \p convert, converts each line too.
void readLines(benchmark::State &state, bool convert) {
  const std::string input = sampleInput();
  std::vector<char> line;
  line.reserve(kInputLineSize);
  std::vector<char> out(kOutputLineSize);
  for (auto _ : state) {
    MemoryInput memory{input};
    LineReader reader(readMemory, &memory);
    while (reader.readLine(line) == LineStatus::kLine) {
      if (convert) {
        std::size_t length = convertLine(line.data(), out.data(), out.size());
        benchmark::DoNotOptimize(length);
      } else {
        benchmark::DoNotOptimize(line.data());
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

BENCHMARK_CAPTURE(readLines, lineReader, false);
BENCHMARK_CAPTURE(readLines, lineReaderAndConvert, true);

} // namespace
} // namespace namari::bench
