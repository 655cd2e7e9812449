// Fuzzing of namari-utf8's stream: what Utf8Filter writes must not depend on how its inputs are cut
// into reads, must equal each line converted whole with its line end after it, and must have gone
// out, line by line, by the time the next read is made. A failed read and a failed write are
// drawn too.
//
// The input, from the front: one byte gives the number (1-8) of read sizes, each from two bytes
// (1-64, or up to 1 MiB when the high bit is set); one byte the number (0-2) of points where the
// stream is cut into inputs, each from two bytes; two bytes the offset at which a read of the last
// input fails (none when the high bit is set); one byte picks line-by-line output (bit 0) and the
// write that fails (bits 1-7, none when 0); the rest is the stream.
#include "converter.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "scripted_reads.h"
#include "utf8_filter.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

// The conversion of one input, line by line: each line (up to an LF, without a CR right before it)
// converted whole, then its line end as it was. Returns the output of each line in turn, the last
// without a line end when the input has none.
std::vector<std::string> convertByLine(std::string_view input) {
  std::vector<std::string> lines;
  while (!input.empty()) {
    const std::size_t lf = input.find('\n');
    const std::size_t next = lf == std::string_view::npos ? input.size() : lf + 1;
    std::size_t textEnd = lf == std::string_view::npos ? input.size() : lf;
    if (lf != std::string_view::npos && lf > 0 && input[lf - 1] == '\r')
      --textEnd;
    std::string out(maxUtf8ConvertedSize(textEnd), '\0');
    const Utf8Conversion done = convertUtf8(input.data(), textEnd, true, out.data(), out.size());
    fuzzCheck(done.read == textEnd, "a whole line was not read whole");
    out.resize(done.written);
    out.append(input.substr(textEnd, next - textEnd));
    lines.push_back(std::move(out));
    input.remove_prefix(next);
  }
  return lines;
}

struct Output {
  std::string written;
  std::size_t writes = 0;
  std::size_t failingWrite = 0; // 1-based; 0 for none
  bool failed = false;

  static int write(void *context, const char *data, std::size_t size) {
    auto &output = *static_cast<Output *>(context);
    fuzzCheck(size > 0, "an empty write");
    fuzzCheck(!output.failed, "written again after a failed write");
    if (++output.writes == output.failingWrite) {
      output.failed = true;
      return ENOSPC;
    }
    output.written.append(data, size);
    return 0;
  }
};

// One input served in reads of the drawn sizes, failing at \p failAt. At each read it checks that
// all that was decided has been written: \p before, what the inputs before it gave, then \p lines,
// the output of each of its lines, as far as their LFs have been read.
class Input {
public:
  Input(std::string_view bytes, std::span<const std::size_t> readSizes, std::size_t failAt,
        const Output &output, std::string_view before, std::span<const std::string> lines)
      : reads_(bytes, readSizes, failAt), output_(output), before_(before), lines_(lines) {}

  static long read(void *context, char *buffer, std::size_t size) {
    return static_cast<Input *>(context)->readBlock(buffer, size);
  }

  bool ended() const noexcept { return reads_.ended(); }

private:
  long readBlock(char *buffer, std::size_t size) {
    fuzzCheck(!reads_.ended(), "an input was read again after it had ended");
    fuzzCheck(!output_.failed, "read on after a failed write");
    checkWrittenSoFar();
    return reads_.read(buffer, size);
  }

  // Every line whose LF has been read must be out before the next read, after what earlier inputs
  // gave; and what is out must be where the whole conversion begins.
  void checkWrittenSoFar() const {
    std::string ready(before_);
    const std::string_view served = reads_.served();
    const auto complete = static_cast<std::size_t>(std::count(served.begin(), served.end(), '\n'));
    for (std::size_t i = 0; i < complete; ++i)
      ready += lines_[i];
    fuzzCheck(output_.written.size() >= ready.size(), "a line went unwritten before the next read");
    fuzzCheckEqual(output_.written.substr(0, ready.size()), ready,
                   "what was written differs from the conversion line by line");
  }

  ScriptedReads reads_;
  const Output &output_;
  std::string_view before_;
  std::span<const std::string> lines_;
};

std::string joined(std::span<const std::string> pieces) {
  std::string all;
  for (const std::string &piece : pieces)
    all += piece;
  return all;
}

} // namespace
} // namespace namari

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace namari;
  FuzzInput fuzz(data, size);
  std::vector<std::size_t> readSizes(1 + fuzz.takeByte() % 8);
  for (std::size_t &readSize : readSizes) {
    const std::uint32_t pick = fuzz.takeUint16();
    readSize = (pick & 0x8000) != 0 ? 1 + (pick & 0x7FFF) * 32 : 1 + pick % 64;
  }
  std::vector<std::size_t> cuts(fuzz.takeByte() % 3);
  for (std::size_t &cut : cuts)
    cut = fuzz.takeUint16();
  const std::size_t failPick = fuzz.takeUint16();
  const unsigned outputPick = fuzz.takeByte();
  const std::string_view stream = fuzz.takeRest();

  // The inputs: the stream cut at the drawn points.
  std::vector<std::string_view> inputs;
  std::size_t start = 0;
  std::sort(cuts.begin(), cuts.end());
  for (const std::size_t cut : cuts) {
    const std::size_t end = std::max(start, std::min(cut, stream.size()));
    inputs.push_back(stream.substr(start, end - start));
    start = end;
  }
  inputs.push_back(stream.substr(start));
  const std::size_t failAt =
      (failPick & 0x8000) != 0 ? SIZE_MAX : failPick % (inputs.back().size() + 1);

  Output output;
  output.failingWrite = outputPick >> 1;
  Utf8Filter filter(namari_builtin(NAMARI_UTF8), &Output::write, &output, (outputPick & 1) != 0);
  std::string expected;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const bool last = i + 1 == inputs.size();
    const std::size_t inputFailAt = last ? failAt : SIZE_MAX;
    // A failed read ends the input there, and what was read of its last line still goes out.
    const std::string_view read = inputs[i].substr(0, inputFailAt);
    const std::vector<std::string> lines = convertByLine(read);
    Input input(inputs[i], readSizes, inputFailAt, output, expected, lines);
    const Utf8Filter::Status status = filter.convert(&Input::read, &input);
    expected += joined(lines);
    if (output.failed) {
      fuzzCheck(status == Utf8Filter::Status::kWriteError, "a failed write was not reported");
      fuzzCheck(filter.error() == ENOSPC, "the failed write's errno was not kept");
      fuzzCheckEqual(output.written, std::string_view(expected).substr(0, output.written.size()),
                     "before the failed write, the output differs from the conversion");
      return 0;
    }
    fuzzCheck(input.ended(), "the filter returned before its input ended");
    if (inputFailAt <= inputs[i].size()) {
      fuzzCheck(status == Utf8Filter::Status::kReadError, "a failed read was not reported");
      fuzzCheck(filter.error() == EIO, "the failed read's errno was not kept");
    } else {
      fuzzCheck(status == Utf8Filter::Status::kEnd, "the input did not end with kEnd");
    }
  }
  fuzzCheckEqual(output.written, expected, "the output differs from the conversion line by line");
  return 0;
}
