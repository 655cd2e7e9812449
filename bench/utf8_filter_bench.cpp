// namari-utf8's stream throughput, in bytes of input per second: Utf8Filter fed from memory, with
// the output thrown away. It finds the lines and converts them, so it compares with LineReader and
// convertLine together (readLines/lineReaderAndConvert), here on the same text in UTF-8; it also
// gives the rate in bytes of that text in code page 932 (cp932_bytes_per_second).
#include "memory_input.h"
#include "sample_lines.h"
#include "utf8_filter.h"
#include "utf8_text.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace namari::bench {
namespace {

// Standard output stand-in: takes every byte and keeps none.
int discard(void * /*context*/, const char *data, std::size_t /*size*/) {
  benchmark::DoNotOptimize(data);
  return 0;
}

// Converts all of the sample input in UTF-8 once per iteration, as one input of the program.
void filterUtf8(benchmark::State &state) {
  const std::string cp932 = sampleInput();
  const std::string input = toUtf8(cp932);
  Utf8Filter filter(namari_builtin(NAMARI_UTF8), discard, nullptr, false);
  for (auto _ : state) {
    MemoryInput memory{input};
    if (filter.convert(readMemory, &memory) != Utf8Filter::Status::kEnd) {
      state.SkipWithError("Utf8Filter did not reach the end of its input");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
  state.counters["cp932_bytes_per_second"] = benchmark::Counter(
      static_cast<double>(cp932.size()), benchmark::Counter::kIsIterationInvariantRate,
      benchmark::Counter::OneK::kIs1024);
}

BENCHMARK(filterUtf8)->Name("readLines/utf8Filter");

} // namespace
} // namespace namari::bench
