// Differential fuzzing of convertUtf16, the conversion of JavaScript's strings, against the
// library's conversion of the same text in UTF-8.
//
// The input: byte 0 picks a small room; the rest makes the text, in tokens of three bytes (kind,
// choice as two bytes least significant first):
//   kind % 3 == 0  the start of a built-in key: entry choice % count, as many units as kind / 3
//                  allows (at least one)
//   kind % 3 == 1  the unit choice itself: any value, surrogates, NUL and line ends included
//   kind % 3 == 2  a whole built-in key
//
// Each text is converted twice, from a heap copy of exactly its units into a heap buffer of
// exactly the room, so that AddressSanitizer sees any unit read or written past them: into the
// room its conversion needs, where it must equal the UTF-8 conversion; and into the small room,
// where it must stop between whole pieces, so that converting the rest from where it stopped gives
// the rest of the conversion.
#include "converter.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "utf16.h"
#include "utf16_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace namari {
namespace {

constexpr std::size_t kKeys = std::size(kUtf16PhraseTable) - 1; // the terminator entry left out

std::u16string textFromTokens(FuzzInput &input) {
  std::u16string text;
  while (!input.empty()) {
    const unsigned kind = input.takeByte();
    const std::uint32_t choice = input.takeUint16();
    const std::u16string_view key = kUtf16PhraseTable[choice % kKeys].key;
    if (kind % 3 == 1)
      text += static_cast<char16_t>(choice);
    else
      text += kind % 3 == 0 ? key.substr(0, 1 + kind / 3 % key.size()) : key;
  }
  return text;
}

std::string asBytes(std::u16string_view text) {
  return {reinterpret_cast<const char *>(text.data()), text.size() * sizeof(char16_t)};
}

// Converts \p text into exactly \p room units on the heap; \p read is where it stopped.
std::u16string convert(std::u16string_view text, std::size_t room, std::size_t &read) {
  const std::unique_ptr<char16_t[]> input(new char16_t[text.size()]);
  std::copy(text.begin(), text.end(), input.get());
  const std::unique_ptr<char16_t[]> out(new char16_t[room]);
  const Utf16Conversion done = convertUtf16(input.get(), text.size(), out.get(), room);
  fuzzCheck(done.read <= text.size() && done.written <= room, "read or wrote too much");
  read = done.read;
  return {out.get(), done.written};
}

} // namespace
} // namespace namari

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace namari;
  FuzzInput input(data, size);
  const std::size_t smallRoom = input.takeByte();
  const std::u16string text = textFromTokens(input);
  const std::u16string expected = utf8ConversionOf(text);

  std::size_t read = 0;
  const std::u16string whole = convert(text, expected.size(), read);
  fuzzCheck(read == text.size(), "stopped short with the room the conversion needs");
  fuzzCheckEqual(asBytes(whole), asBytes(expected), "whole text against its UTF-8 conversion");

  if (smallRoom < expected.size()) {
    const std::u16string start = convert(text, smallRoom, read);
    fuzzCheck(read < text.size(), "read all of the text into too little room");
    const std::u16string rest = utf8ConversionOf(std::u16string_view(text).substr(read));
    fuzzCheckEqual(asBytes(start + rest), asBytes(expected), "stopped inside a piece");
  }
  return 0;
}
