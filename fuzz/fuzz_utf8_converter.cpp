// Differential fuzzing of convertUtf8 against the reference converter seen through code page 932.
//
// The input: byte 0 picks how the line is read (bit 0: its bytes as they are, or tokens); byte 1
// picks a small capacity; byte 2 gives the number of cuts (modulo 8), and that many bytes follow,
// each the length of one piece of the line; the rest makes the line. Tokens are three bytes
// (kind, choice as two bytes least significant first) that let the fuzzer reach keys and every
// kind of character without guessing their bytes:
//   kind % 15 < 14  material of that kind (utf8_line_material.h), picked by
//                   choice + (kind / 15) * 65536
//   kind % 15 == 14 the low byte of choice itself
//
// Each input is converted three times, always from a heap copy of exactly the text into a heap
// buffer of exactly the capacity, so that AddressSanitizer sees any byte read or written past
// them: whole, into the size maxUtf8ConvertedSize promises, where the result must equal the
// reference; whole, into the small capacity, where it must be the longest run of whole pieces of
// the reference that fits, having read exactly what they stand for; and in pieces, as a reader
// hands a line over, each with the unread rest of the one before in front of it and the line end
// given with the last only, where the pieces joined must equal the reference.
#include "converter.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "reference_converter.h"
#include "utf8_line_material.h"
#include "utf8_reference_converter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

constexpr unsigned kTokenKinds = kUtf8MaterialKinds + 1;
constexpr std::size_t kMaxCuts = 8;

std::string lineFromTokens(FuzzInput &input) {
  std::string line;
  while (!input.empty()) {
    const unsigned kind = input.takeByte();
    const std::uint32_t choice = input.takeUint16() | (kind / kTokenKinds) << 16;
    if (kind % kTokenKinds == kUtf8MaterialKinds)
      line += static_cast<char>(choice & 0xFF);
    else
      line += utf8Material(static_cast<Utf8Material>(kind % kTokenKinds), choice);
  }
  return line;
}

struct Converted {
  Utf8Conversion conversion;
  std::string output;
};

// Converts \p text as convertUtf8 is meant to be called, with both buffers on the heap at exactly
// their sizes, and checks the conversion's own promises: no more read than given, and a
// terminator after the output, or nothing at all written with no room.
Converted convertOnHeap(std::string_view text, bool lineEnds, std::size_t capacity) {
  const std::unique_ptr<char[]> input(new char[text.size()]);
  std::copy(text.begin(), text.end(), input.get());
  const std::unique_ptr<char[]> out(new char[capacity]);
  const Utf8Conversion conversion =
      convertUtf8(input.get(), text.size(), lineEnds, out.get(), capacity);
  fuzzCheck(conversion.read <= text.size(), "read more than the text");
  if (capacity == 0) {
    fuzzCheck(conversion.written == 0 && conversion.read == 0,
              "a buffer of 0 bytes holds no conversion");
    return {conversion, {}};
  }
  fuzzCheck(conversion.written < capacity && out[conversion.written] == '\0',
            "no terminator at the returned length");
  return {conversion, std::string(out.get(), conversion.written)};
}

void checkInPieces(const std::string &line, const std::vector<std::size_t> &cuts,
                   std::string_view expected) {
  std::string converted;
  std::string pending;
  std::size_t at = 0;
  for (std::size_t i = 0;; ++i) {
    const bool lineEnds = i == cuts.size();
    const std::size_t size = lineEnds ? line.size() - at : std::min(cuts[i], line.size() - at);
    pending.append(line, at, size);
    at += size;
    const Converted call = convertOnHeap(pending, lineEnds, maxUtf8ConvertedSize(pending.size()));
    const std::size_t unread = pending.size() - call.conversion.read;
    fuzzCheck(lineEnds ? unread == 0 : unread < kUtf8Lookahead,
              "a piece left more unread than the lookahead allows");
    converted += call.output;
    pending.erase(0, call.conversion.read);
    if (lineEnds)
      break;
  }
  fuzzCheckEqual(converted, expected, "converted in pieces, the line differs from the reference");
}

} // namespace
} // namespace namari

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace namari;
  FuzzInput input(data, size);
  const unsigned mode = input.takeByte();
  const unsigned capacityPick = input.takeByte();
  std::vector<std::size_t> cuts(input.takeByte() % kMaxCuts);
  for (std::size_t &cut : cuts)
    cut = input.takeByte();
  const std::string line = (mode & 1) ? lineFromTokens(input) : std::string(input.takeRest());

  const std::vector<ReferenceStep> steps = utf8ReferenceSteps(line);
  const std::string expected = joinSteps(steps).piece;
  const std::size_t sufficient = maxUtf8ConvertedSize(line.size());
  fuzzCheck(expected.size() < sufficient, "maxUtf8ConvertedSize is too small for the reference");
  const Converted whole = convertOnHeap(line, true, sufficient);
  fuzzCheck(whole.conversion.read == line.size(), "the whole line was not read");
  fuzzCheckEqual(whole.output, expected, "convertUtf8 differs from the reference");

  const std::size_t smallCapacity = capacityPick % (expected.size() + 2);
  const ReferenceStep fits = joinSteps(steps, smallCapacity);
  const Converted small = convertOnHeap(line, true, smallCapacity);
  fuzzCheckEqual(small.output, fits.piece,
                 "with a small capacity convertUtf8 differs from the reference");
  fuzzCheck(small.conversion.read == fits.read,
            "with a small capacity convertUtf8 read other than what it wrote stands for");

  checkInPieces(line, cuts, expected);
  return 0;
}
