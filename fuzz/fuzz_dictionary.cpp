// Differential fuzzing of dictionaries of one's own: a dictionary text and a text to convert with
// it.
//
// The input: byte 0 picks the encoding (bit 0: UTF-8 or code page 932) and whether the dictionary
// starts from the built-in pairs (bit 1); byte 1 is a capacity too small for the conversion; bytes
// 2 and 3 the size of a stream's pieces (1 to 32 bytes) and of its room; bytes 4 and 5, least
// significant first, the length of the dictionary text, which follows; the rest is the text.
// Loading must never crash, whatever the bytes. When it succeeds, namari_convert_with decides the
// conversion, and a stream fed the pieces with the room, the matches replaced in the text and the
// small capacity's prefix must agree with it, and so must the dictionary reference while the
// dictionary and the text are small enough for it.
#include "dictionary_reference.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "library_drivers.h"

#include <namari/namari.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace namari {
namespace {

void fuzzOne(FuzzInput &input) {
  const unsigned flags = input.takeByte();
  const namari_encoding encoding = (flags & 1u) != 0 ? NAMARI_CP932 : NAMARI_UTF8;
  const bool builtin = (flags & 2u) != 0;
  const std::size_t smallCapacity = input.takeByte();
  const std::size_t pieceSize = input.takeByte() % 32 + 1;
  const std::size_t roomSize = input.takeByte() % 64;
  const std::size_t dictionaryLength = input.takeUint16();
  const std::string_view rest = input.takeRest();
  const std::string_view dictionaryText = rest.substr(0, dictionaryLength);
  const std::string_view text = rest.substr(dictionaryText.size());

  const std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)> dictionary(
      namari_dictionary_new(encoding, builtin ? NAMARI_DICTIONARY_BUILTIN : 0),
      namari_dictionary_free);
  fuzzCheck(dictionary != nullptr, "namari_dictionary_new failed");
  const std::unique_ptr<char[]> copy = heapCopy(dictionaryText);
  namari_load_error error{};
  if (namari_dictionary_load(dictionary.get(), copy.get(), dictionaryText.size(), &error) ==
      NAMARI_ERROR) {
    fuzzCheck(error.line > 0 && error.reason != nullptr, "a wrong text without its line");
    fuzzCheck(namari_phrase_count_with(dictionary.get()) == (builtin ? namari_phrase_count() : 0),
              "a wrong text left pairs behind");
    return;
  }

  const LibraryRun whole = convertWhole(dictionary.get(), text);
  fuzzCheck(whole.problem.empty(), whole.problem.c_str());
  const LibraryRun pieces = convertInPieces(
      dictionary.get(), text, [pieceSize] { return pieceSize; }, [roomSize] { return roomSize; });
  fuzzCheck(pieces.problem.empty(), pieces.problem.c_str());
  fuzzCheckEqual(pieces.output, whole.output, "a stream differs from namari_convert_with");
  const LibraryRun matches = applyMatches(dictionary.get(), text);
  fuzzCheck(matches.problem.empty(), matches.problem.c_str());
  fuzzCheckEqual(matches.output, whole.output, "the matches differ from namari_convert_with");
  const std::size_t capacity = smallCapacity % (whole.output.size() + 1);
  const LibraryRun within = convertWithin(dictionary.get(), text, capacity);
  fuzzCheck(within.problem.empty() && within.length == whole.output.size(), "a wrong length");
  fuzzCheckEqual(within.output, std::string_view(whole.output).substr(0, capacity),
                 "a small capacity gave other than the prefix");

  // The reference tries every phrase at every character.
  if (namari_phrase_count_with(dictionary.get()) <= 400 && text.size() <= 2048) {
    ReferencePairs pairs;
    namari_phrase phrase{};
    for (std::size_t i = 0; namari_phrase_at_with(dictionary.get(), i, &phrase) == 0; ++i)
      pairs[std::string(phrase.from, phrase.from_length)] =
          std::string(phrase.to, phrase.to_length);
    fuzzCheckEqual(whole.output, referenceConvertText(encoding, pairs, text),
                   "namari_convert_with differs from the reference");
  }
}

} // namespace
} // namespace namari

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  namari::FuzzInput input(data, size);
  namari::fuzzOne(input);
  return 0;
}
