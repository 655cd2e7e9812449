// Converter throughput, in bytes of input line per second, for each kind of sample text and for
// all of them interleaved the way a real document mixes them: convertLine on the lines in code
// page 932 and convertUtf8 on the same lines in UTF-8. The UTF-8 figures also give the rate in
// bytes of the code page 932 text (cp932_bytes_per_second), which compares with convertLine's.
#include "converter.h"
#include "sample_lines.h"
#include "utf8_text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace namari::bench {
namespace {

// How each program hands a whole line to the converter.
struct ShiftJisLines {
  static constexpr bool kCountsCp932Bytes = false; // its own bytes are code page 932
  static std::size_t outputSize(std::size_t length) { return maxConvertedSize(length); }
  static std::size_t convert(const std::string &line, char *out, std::size_t capacity) {
    return convertLine(line.c_str(), out, capacity);
  }
};

struct Utf8Lines {
  static constexpr bool kCountsCp932Bytes = true;
  static std::size_t outputSize(std::size_t length) { return maxUtf8ConvertedSize(length); }
  static std::size_t convert(const std::string &line, char *out, std::size_t capacity) {
    return convertUtf8(line.data(), line.size(), true, out, capacity).written;
  }
};

// Converts every line once per iteration into one output buffer, as the programs do. \p cp932Bytes
// is the length of the lines in code page 932.
template <typename Encoding>
void convertLines(benchmark::State &state, const std::vector<std::string> &lines,
                  std::size_t cp932Bytes) {
  std::size_t total = 0;
  std::size_t longest = 0;
  for (const std::string &line : lines) {
    total += line.size();
    longest = std::max(longest, line.size());
  }
  std::vector<char> out(Encoding::outputSize(longest));
  for (auto _ : state) {
    for (const std::string &line : lines) {
      std::size_t length = Encoding::convert(line, out.data(), out.size());
      benchmark::DoNotOptimize(length);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(total));
  if constexpr (Encoding::kCountsCp932Bytes)
    state.counters["cp932_bytes_per_second"] = benchmark::Counter(
        static_cast<double>(cp932Bytes), benchmark::Counter::kIsIterationInvariantRate,
        benchmark::Counter::OneK::kIs1024);
}

// Registers convertLine/NAME and convertUtf8/NAME, side by side, over \p lines.
void registerConversions(const std::string &name, std::span<const char *const> lines) {
  const std::vector<std::string> cp932(lines.begin(), lines.end());
  std::vector<std::string> utf8;
  std::size_t cp932Bytes = 0;
  for (const std::string &line : cp932) {
    utf8.push_back(toUtf8(line));
    cp932Bytes += line.size();
  }
  benchmark::RegisterBenchmark(("convertLine/" + name).c_str(), convertLines<ShiftJisLines>, cp932,
                               cp932Bytes);
  benchmark::RegisterBenchmark(("convertUtf8/" + name).c_str(), convertLines<Utf8Lines>, utf8,
                               cp932Bytes);
}

[[maybe_unused]] const int kRegistered = [] {
  for (const SampleText &text : kSampleTexts)
    registerConversions(text.name, text.lines);
  registerConversions("mixed", interleavedSampleLines());
  return 0;
}();

} // namespace
} // namespace namari::bench
