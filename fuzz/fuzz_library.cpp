// Differential fuzzing of the library's streams, matches and capacities against namari_convert.
//
// The input: byte 0 picks the encoding (bit 0: UTF-8 or code page 932) and how the text is read
// (bit 1: its bytes as they are, or tokens); byte 1 picks a capacity too small for the conversion;
// byte 2 gives the number of piece sizes (modulo 16), and that many bytes follow, each the size of
// one piece fed to the stream, used in turn (pieces all of 0 bytes give one piece); the next byte
// and those after it give the room of each stream call likewise; the rest makes the text. Tokens
// are three bytes (kind, choice as two bytes least significant first) that reach keys and line ends
// without guessing their bytes:
//   kind % 8 == 0  a whole key of the encoding's dictionary, picked by choice
//   kind % 8 == 1  that key cut after its (kind / 8)th byte, a character cut short among them
//   kind % 8 == 2  that key entered from its (kind / 8)th byte
//   kind % 8 == 3  a line end: LF, CR LF or a lone CR
//   kind % 8 == 4  NUL or 0x1A, which are text here
//   kind % 8 == 5  a hiragana character, which begins many keys
//   kind % 8 == 6  a replacement, text that looks converted already
//   kind % 8 == 7  the low byte of choice itself
//
// The text is converted whole by namari_convert, which the other three must match: a stream fed
// the pieces with the room (calls that made no progress are given the room namari.h promises),
// the matches replaced in the text, and namari_convert at the small capacity, which must write the
// prefix of that length. The drivers in tests/library_drivers.h copy every buffer to the heap at
// its exact size, so that AddressSanitizer sees a byte read or written past one.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "library_drivers.h"

#include <namari/namari.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

constexpr std::size_t kMaxSizes = 16;

std::vector<std::size_t> takeSizes(FuzzInput &input) {
  std::vector<std::size_t> sizes(input.takeByte() % kMaxSizes);
  for (std::size_t &size : sizes)
    size = input.takeByte();
  return sizes;
}

std::string textFromTokens(FuzzInput &input, namari_encoding encoding) {
  std::string text;
  const std::size_t phrases = namari_phrase_count();
  while (!input.empty()) {
    const unsigned kind = input.takeByte();
    const std::uint32_t choice = input.takeUint16();
    namari_phrase phrase{};
    namari_phrase_at(encoding, choice % phrases, &phrase);
    const std::string_view key(phrase.from, phrase.from_length);
    const std::size_t at = (kind / 8) % key.size();
    switch (kind % 8) {
    case 0:
      text += key;
      break;
    case 1:
      text += key.substr(0, at + 1);
      break;
    case 2:
      text += key.substr(at);
      break;
    case 3: {
      static constexpr std::string_view kLineEnds[] = {"\n", "\r\n", "\r"};
      text += kLineEnds[choice % 3];
      break;
    }
    case 4:
      text += choice % 2 == 0 ? '\0' : '\x1a';
      break;
    case 5: { // U+3041-U+3093; in code page 932, 0x82 0x9F-0xF1
      const std::uint32_t offset = choice % 83;
      if (encoding == NAMARI_UTF8) {
        const std::uint32_t codePoint = 0x3041 + offset;
        text += static_cast<char>(0xE0 | codePoint >> 12);
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
      } else {
        text += '\x82';
        text += static_cast<char>(0x9F + offset);
      }
      break;
    }
    case 6:
      text.append(phrase.to, phrase.to_length);
      break;
    default:
      text += static_cast<char>(choice & 0xFF);
      break;
    }
  }
  return text;
}

// Each call takes the next size of \p sizes, round and round; none at all gives \p otherwise.
struct Cycle {
  const std::vector<std::size_t> &sizes;
  std::size_t otherwise;
  std::size_t next = 0;

  std::size_t operator()() { return sizes.empty() ? otherwise : sizes[next++ % sizes.size()]; }
};

void checkRun(const LibraryRun &run, std::string_view expected, const char *what) {
  fuzzCheck(run.problem.empty(), run.problem.c_str());
  fuzzCheckEqual(run.output, expected, what);
}

} // namespace
} // namespace namari

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace namari;
  FuzzInput input(data, size);
  const unsigned mode = input.takeByte();
  const namari_encoding encoding = (mode & 1) != 0 ? NAMARI_CP932 : NAMARI_UTF8;
  const unsigned capacityPick = input.takeByte();
  std::vector<std::size_t> pieces = takeSizes(input);
  // Pieces of 0 bytes alone would never end the text: then it is fed in one piece.
  if (std::all_of(pieces.begin(), pieces.end(), [](std::size_t piece) { return piece == 0; }))
    pieces.clear();
  const std::vector<std::size_t> rooms = takeSizes(input);
  const std::string text =
      (mode & 2) != 0 ? textFromTokens(input, encoding) : std::string(input.takeRest());

  const LibraryRun whole = convertWhole(encoding, text);
  fuzzCheck(whole.problem.empty(), whole.problem.c_str());
  fuzzCheck(whole.length <= namari_max_converted_size(encoding, text.size()),
            "the conversion is longer than namari_max_converted_size");

  checkRun(convertInPieces(encoding, text, Cycle{pieces, text.size()}, Cycle{rooms, 0}),
           whole.output, "the stream differs from namari_convert");
  checkRun(applyMatches(encoding, text), whole.output,
           "the matches replaced differ from namari_convert");

  const std::size_t capacity = capacityPick % (whole.length + 1);
  const LibraryRun cut = convertWithin(encoding, text, capacity);
  fuzzCheck(cut.length == whole.length, "namari_convert's length depends on its capacity");
  checkRun(cut, std::string_view(whole.output).substr(0, capacity),
           "namari_convert at a small capacity wrote other than the prefix");
  return 0;
}
