// Input translation throughput, in bytes of input per second: LineReader fed from memory, alone and
// with every line converted as the filter does, so the two figures show what each stage costs.
#include "converter.h"
#include "line_reader.h"
#include "sample_lines.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace namari::bench {
namespace {

// Standard input stand-in: hands out a byte string in reads of at most the size asked for.
struct MemoryInput {
  std::string_view bytes;
  std::size_t position = 0;
};

long readMemory(void *context, char *buffer, std::size_t size) {
  auto &input = *static_cast<MemoryInput *>(context);
  const std::size_t count = std::min(size, input.bytes.size() - input.position);
  std::memcpy(buffer, input.bytes.data() + input.position, count);
  input.position += count;
  return static_cast<long>(count);
}

// About 1 MB of the interleaved sample lines, each ended by CR LF.
std::string sampleInput() {
  constexpr std::size_t kSize = 1 << 20;
  const std::vector<const char *> lines = interleavedSampleLines();
  std::string input;
  while (input.size() < kSize)
    for (const char *line : lines)
      input.append(line).append("\r\n");
  return input;
}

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
