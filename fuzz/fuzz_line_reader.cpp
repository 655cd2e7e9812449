// Fuzzing of the input translation: the lines LineReader delivers must not depend on how the
// input is cut into read blocks, and must equal a plain translation of the whole input.
//
// The input: byte 0 gives the number (1-8) of drawn block sizes, each taken from two bytes
// (1-600; the reader asks for at most kStreamBufferSize); two bytes pick the offset at which a
// read fails; the rest is what standard input holds. The stream is read in blocks of 1, 511, 512
// and 513 bytes and in the drawn sizes, so a CR, a 0x1A, an LF or a two-byte character falls on a
// block edge somewhere; then once more with the drawn sizes and a read that fails at the picked
// offset, which must drop only the partial line.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "line_reader.h"
#include "scripted_reads.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace namari {
namespace {

// The translation, byte by byte: the first 0x1A ends the input, every CR is dropped, an LF ends a
// line, and a last line without LF is delivered if any byte of it is pending. With
// \p completeOnly the pending last line is left out, as after a failed read.
std::vector<std::string> translate(std::string_view input, bool completeOnly) {
  input = input.substr(0, input.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  for (const char byte : input) {
    if (byte == '\r')
      continue;
    if (byte == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      continue;
    }
    line += byte;
  }
  if (!line.empty() && !completeOnly)
    lines.push_back(std::move(line));
  return lines;
}

// Standard input as the reader sees it: \p bytes in blocks of the given sizes, in turn, until the
// read at offset \p failAt fails (never, when it is past the end).
class FakeInput {
public:
  FakeInput(std::string_view bytes, std::span<const std::size_t> blockSizes, std::size_t failAt)
      : reads_(bytes, blockSizes, failAt) {}

  static long read(void *context, char *buffer, std::size_t size) {
    return static_cast<FakeInput *>(context)->readBlock(buffer, size);
  }

private:
  long readBlock(char *buffer, std::size_t size) {
    // After the end, a read failure or a 0x1A the input is not read again: at a console another
    // read would wait for the user.
    fuzzCheck(!reads_.ended(), "the input was read again after it had ended");
    fuzzCheck(size > 0 && size <= kStreamBufferSize, "a read asked for a size out of range");
    const long count = reads_.read(buffer, size);
    if (count > 0 && std::memchr(buffer, '\x1a', static_cast<std::size_t>(count)) != nullptr)
      reads_.end();
    return count;
  }

  ScriptedReads reads_;
};

struct Delivered {
  std::vector<std::string> lines;
  LineStatus end;
  int error;
};

Delivered readAll(FakeInput &input) {
  LineReader reader(&FakeInput::read, &input);
  std::vector<char> line(3, 'x'); // stale bytes, as in a reused buffer
  Delivered delivered{};
  for (;;) {
    const LineStatus status = reader.readLine(line);
    if (status != LineStatus::kLine) {
      fuzzCheck(line.empty(), "the line was not left empty at the end");
      delivered.end = status;
      break;
    }
    fuzzCheck(!line.empty() && line.back() == '\0', "a line lacks its terminator");
    delivered.lines.emplace_back(line.data(), line.size() - 1);
  }
  // FakeInput aborts if this reads.
  fuzzCheck(reader.readLine(line) == LineStatus::kEnd, "a call after the end did not give kEnd");
  delivered.error = reader.error();
  return delivered;
}

void checkLines(const std::vector<std::string> &got, const std::vector<std::string> &expected,
                const char *what) {
  fuzzCheck(got.size() == expected.size(), what);
  for (std::size_t i = 0; i < got.size(); ++i)
    fuzzCheckEqual(got[i], expected[i], what);
}

} // namespace
} // namespace namari

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace namari;
  FuzzInput input(data, size);
  std::vector<std::size_t> drawnSizes(1 + input.takeByte() % 8);
  for (std::size_t &blockSize : drawnSizes)
    blockSize = 1 + input.takeUint16() % 600u;
  const std::size_t failPick = input.takeUint16();
  const std::string_view stream = input.takeRest();

  const std::vector<std::string> expected = translate(stream, false);
  const std::size_t kFixedSizes[][1] = {{1}, {511}, {512}, {513}};
  for (const std::span<const std::size_t> blockSizes : kFixedSizes) {
    FakeInput fake(stream, blockSizes, SIZE_MAX);
    const Delivered delivered = readAll(fake);
    fuzzCheck(delivered.end == LineStatus::kEnd, "the input did not end with kEnd");
    checkLines(delivered.lines, expected, "lines differ from the translation (fixed blocks)");
  }
  {
    FakeInput fake(stream, drawnSizes, SIZE_MAX);
    const Delivered delivered = readAll(fake);
    fuzzCheck(delivered.end == LineStatus::kEnd, "the input did not end with kEnd");
    checkLines(delivered.lines, expected, "lines differ from the translation (drawn blocks)");
  }

  // A read that fails after `failAt` bytes. A 0x1A before that point ends the input first, and
  // the failing read never happens.
  const std::size_t failAt = failPick % (stream.size() + 1);
  FakeInput fake(stream, drawnSizes, failAt);
  const Delivered delivered = readAll(fake);
  const std::string_view deliveredBytes = stream.substr(0, failAt);
  if (deliveredBytes.find('\x1a') != std::string_view::npos) {
    fuzzCheck(delivered.end == LineStatus::kEnd, "the input did not end at the 0x1A");
    checkLines(delivered.lines, expected,
               "lines differ from the translation (0x1A before failure)");
  } else {
    fuzzCheck(delivered.end == LineStatus::kReadError, "a failed read was not reported");
    fuzzCheck(delivered.error == EIO, "the failed read's errno was not kept");
    checkLines(delivered.lines, translate(deliveredBytes, true),
               "lines differ from the translation (failed read)");
  }
  return 0;
}
