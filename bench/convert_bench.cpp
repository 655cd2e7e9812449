// Converter throughput, in bytes of input line per second, for each kind of sample text and for
// all of them interleaved the way a real document mixes them.
#include "converter.h"
#include "sample_lines.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace namari::bench {
namespace {

// Converts every line once per iteration into one output buffer, as the filter does.
void convertLines(benchmark::State &state, std::span<const char *const> lines) {
  std::size_t total = 0;
  std::size_t longest = 0;
  for (const char *line : lines) {
    const std::size_t length = std::strlen(line);
    total += length;
    longest = std::max(longest, length);
  }
  std::vector<char> out(maxConvertedSize(longest));
  for (auto _ : state) {
    for (const char *line : lines) {
      std::size_t length = convertLine(line, out.data(), out.size());
      benchmark::DoNotOptimize(length);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(total));
}

[[maybe_unused]] const int kRegistered = [] {
  for (const SampleText &text : kSampleTexts)
    benchmark::RegisterBenchmark((std::string("convertLine/") + text.name).c_str(), convertLines,
                                 text.lines);
  static const std::vector<const char *> mixed = interleavedSampleLines();
  benchmark::RegisterBenchmark("convertLine/mixed", convertLines,
                               std::span<const char *const>(mixed));
  return 0;
}();

} // namespace
} // namespace namari::bench
