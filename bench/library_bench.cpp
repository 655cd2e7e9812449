// The library's cost on the real text (real_text.h), in bytes of input per second. The yardstick
// is the conversion namari-utf8 made before it ran on the library: convertUtf8 called line by line
// as its stream called it (library/convertUtf8Lines). library/utf8Filter is namari-utf8's stream
// as it is now, fed from memory.
//   library/namari_convert   one call on the whole text; target: within 5% of the yardstick
//   library/stream4KiB       a stream fed 4 KiB pieces; target: within 10% of the yardstick
// And the cost of a call: a million calls on lines of 30 bytes against one call on all of them;
// target: library/lines30/eachLine at most twice the CPU time of library/lines30/oneCall.
#include "converter.h"
#include "memory_input.h"
#include "real_text.h"
#include "utf8_filter.h"

#include <namari/namari.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace namari::bench {
namespace {

constexpr std::size_t kPieceSize = 4096;
constexpr std::size_t kLines = 1000000;
constexpr std::size_t kLineSize = 30;

void countBytes(benchmark::State &state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.SetLabel(realText().source);
}

// Standard output stand-in: takes every byte and keeps none.
int discard(void * /*context*/, const char *data, std::size_t /*size*/) {
  benchmark::DoNotOptimize(data);
  return 0;
}

// namari-utf8's stream, reading the text from memory as it would read a file.
void utf8Filter(benchmark::State &state) {
  const std::string &text = realText().utf8;
  Utf8Filter filter(namari_builtin(NAMARI_UTF8), discard, nullptr, false);
  for (auto _ : state) {
    MemoryInput memory{text};
    if (filter.convert(readMemory, &memory) != Utf8Filter::Status::kEnd) {
      state.SkipWithError("Utf8Filter did not reach the end of its input");
      break;
    }
  }
  countBytes(state, text.size());
}

// The yardstick: the converter under namari-utf8 before the library, called line by line as its
// stream called it, into a buffer that stays in cache; the stream's reads are left out.
void convertUtf8Lines(benchmark::State &state) {
  const std::string &text = realText().utf8;
  std::vector<char> out(std::size_t{1} << 20);
  for (auto _ : state) {
    const char *line = text.data();
    const char *const end = line + text.size();
    std::size_t written = 0;
    while (const auto *lf = static_cast<const char *>(
               std::memchr(line, '\n', static_cast<std::size_t>(end - line)))) {
      const char *const textEnd = lf != line && lf[-1] == '\r' ? lf - 1 : lf;
      const std::size_t at = written % (out.size() / 2);
      written += convertUtf8(line, static_cast<std::size_t>(textEnd - line), true, out.data() + at,
                             out.size() - at)
                     .written;
      line = lf + 1;
    }
    written += convertUtf8(line, static_cast<std::size_t>(end - line), true, out.data(), out.size())
                   .written;
    benchmark::DoNotOptimize(written);
  }
  countBytes(state, text.size());
}

void namariConvert(benchmark::State &state) {
  const std::string &text = realText().utf8;
  std::vector<char> out(namari_max_converted_size(NAMARI_UTF8, text.size()));
  for (auto _ : state) {
    const std::size_t length =
        namari_convert(NAMARI_UTF8, text.data(), text.size(), out.data(), out.size());
    benchmark::DoNotOptimize(length);
    benchmark::ClobberMemory();
  }
  countBytes(state, text.size());
}

// Each piece is converted into the room that always takes all of it, as a caller that writes
// every piece's output at once would do.
void stream4KiB(benchmark::State &state) {
  const std::string &text = realText().utf8;
  std::vector<char> room(
      namari_max_converted_size(NAMARI_UTF8, kPieceSize + NAMARI_STREAM_MAX_HELD));
  namari_stream *stream = namari_stream_new(NAMARI_UTF8);
  for (auto _ : state) {
    for (std::size_t at = 0; at < text.size(); at += kPieceSize) {
      const char *in = text.data() + at;
      std::size_t inLeft = std::min(kPieceSize, text.size() - at);
      char *out = room.data();
      std::size_t outLeft = room.size();
      if (namari_stream_convert(stream, &in, &inLeft, &out, &outLeft) != 0) {
        state.SkipWithError("the stream did not take a whole piece");
        break;
      }
      benchmark::DoNotOptimize(out);
    }
    char *out = room.data();
    std::size_t outLeft = room.size();
    namari_stream_convert(stream, nullptr, nullptr, &out, &outLeft);
    benchmark::ClobberMemory();
  }
  namari_stream_free(stream);
  countBytes(state, text.size());
}

// A million lines of exactly 30 bytes, LF included: whole characters of the real text (its line
// ends left out), padded with spaces.
const std::string &lines30() {
  static const std::string lines = [] {
    const std::string &text = realText().utf8;
    std::string joined;
    joined.reserve(kLines * kLineSize);
    std::size_t at = 0;
    for (std::size_t line = 0; line < kLines; ++line) {
      std::string piece;
      while (true) {
        if (at == text.size())
          at = 0;
        std::size_t width = 1;
        while (at + width < text.size() &&
               (static_cast<unsigned char>(text[at + width]) & 0xC0) == 0x80)
          ++width;
        if (piece.size() + width > kLineSize - 1)
          break;
        if (text[at] != '\r' && text[at] != '\n')
          piece.append(text, at, width);
        at += width;
      }
      piece.resize(kLineSize - 1, ' ');
      joined += piece;
      joined += '\n';
    }
    return joined;
  }();
  return lines;
}

void lines30EachLine(benchmark::State &state) {
  const std::string &lines = lines30();
  std::vector<char> out(namari_max_converted_size(NAMARI_UTF8, kLineSize));
  for (auto _ : state) {
    for (std::size_t at = 0; at < lines.size(); at += kLineSize) {
      const std::size_t length =
          namari_convert(NAMARI_UTF8, lines.data() + at, kLineSize, out.data(), out.size());
      benchmark::DoNotOptimize(length);
    }
    benchmark::ClobberMemory();
  }
  countBytes(state, lines.size());
}

void lines30OneCall(benchmark::State &state) {
  const std::string &lines = lines30();
  std::vector<char> out(namari_max_converted_size(NAMARI_UTF8, lines.size()));
  for (auto _ : state) {
    const std::size_t length =
        namari_convert(NAMARI_UTF8, lines.data(), lines.size(), out.data(), out.size());
    benchmark::DoNotOptimize(length);
    benchmark::ClobberMemory();
  }
  countBytes(state, lines.size());
}

BENCHMARK(utf8Filter)->Name("library/utf8Filter")->Unit(benchmark::kMillisecond);
BENCHMARK(convertUtf8Lines)->Name("library/convertUtf8Lines")->Unit(benchmark::kMillisecond);
BENCHMARK(namariConvert)->Name("library/namari_convert")->Unit(benchmark::kMillisecond);
BENCHMARK(stream4KiB)->Name("library/stream4KiB")->Unit(benchmark::kMillisecond);
BENCHMARK(lines30EachLine)->Name("library/lines30/eachLine")->Unit(benchmark::kMillisecond);
BENCHMARK(lines30OneCall)->Name("library/lines30/oneCall")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace namari::bench
