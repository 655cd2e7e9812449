// Differential fuzzing of dictionaries of one's own: a dictionary text and a text to convert with
// it.
//
// The input: byte 0 picks the encoding (bit 0: UTF-8 or code page 932) and whether the dictionary
// starts from the built-in pairs (bit 1); byte 1 is a capacity too small for the conversion; bytes
// 2 and 3 the size of a stream's pieces (1 to 32 bytes) and of its room; bytes 4 and 5, least
// significant first, the length of the dictionary text, which follows; the rest is the text.
// Loading must never crash, whatever the bytes, and the checker must agree with it: its first
// error is the line and reason a failed load gives, every line it calls wrong is refused by loading
// on its own, and a text it finds no error in loads. When loading succeeds, namari_convert_with
// decides the conversion, and a stream fed the pieces with the room, the matches replaced in the
// text and the small capacity's prefix must agree with it, and so must the dictionary reference
// while the dictionary and the text are small enough for it. A UTF-8 dictionary converts the text
// made UTF-16 (its ill-formed bytes lone surrogates) exactly as it converts the same text in UTF-8,
// whole and through a UTF-16 stream fed the pieces with the room.
#include "dictionary_reference.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "library_drivers.h"
#include "utf16_support.h"
#include "utf8.h"

#include <namari/namari.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

/// The errors that namari_check finds in \p text, which is at \p copy.
std::vector<namari_finding> checkErrors(namari_encoding encoding, const char *copy,
                                        std::string_view text) {
  namari_findings *const findings = namari_check(encoding, copy, text.size());
  fuzzCheck(findings != nullptr, "namari_check failed");
  std::vector<namari_finding> errors;
  std::size_t lastLine = 0;
  namari_finding finding{};
  for (std::size_t i = 0; namari_finding_at(findings, i, &finding) == 0; ++i) {
    fuzzCheck(finding.line >= lastLine && finding.reason != nullptr, "findings out of order");
    lastLine = finding.line;
    if (finding.warning == 0)
      errors.push_back(finding);
  }
  // The reasons stay valid until the findings are freed: these point at static texts.
  namari_findings_free(findings);
  return errors;
}

/// The \p line'th line of \p text, 1-based, with its LF if it has one; the byte order mark that a
/// UTF-8 text may begin with is not part of its first line.
std::string_view lineOf(namari_encoding encoding, std::string_view text, std::size_t line) {
  if (encoding == NAMARI_UTF8 && text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  for (std::size_t i = 1; i < line; ++i)
    text.remove_prefix(text.find('\n') + 1);
  const std::size_t lf = text.find('\n');
  return lf == std::string_view::npos ? text : text.substr(0, lf + 1);
}

/// Whether loading refuses \p line, put after a good line so that nothing before it counts.
bool refusedAlone(namari_encoding encoding, std::string_view line) {
  const std::string text = "a\tb\n" + std::string(line);
  const std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)> dictionary(
      namari_dictionary_new(encoding, 0), namari_dictionary_free);
  namari_load_error error{};
  return namari_dictionary_load(dictionary.get(), text.data(), text.size(), &error) ==
             NAMARI_ERROR &&
         error.line == 2;
}

/// \p text as UTF-16: its well-formed characters as they are, so that the dictionary's phrases stay
/// in it, and each other byte as a lone surrogate.
std::u16string utf16Of(std::string_view text) {
  std::u16string units;
  for (std::size_t at = 0; at < text.size();) {
    const Character character = Utf8::keyCharAt(text, at);
    if (text[at] == '\0') {
      units += u'\0';
    } else if (character.value >= kPastUnicode) {
      units += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(text[at]) % 0x400);
    } else if (character.value >= 0x10000) {
      units += static_cast<char16_t>(0xD7C0 + (character.value >> 10));
      units += static_cast<char16_t>(0xDC00 | (character.value & 0x3FF));
    } else {
      units += static_cast<char16_t>(character.value);
    }
    at += text[at] == '\0' || character.value >= kPastUnicode ? 1 : character.width;
  }
  return units;
}

/// The UTF-16 conversion of \p text made UTF-16, from and into heap buffers of exactly its units
/// and room, against the UTF-8 conversion of the same text; into a small room, its prefix; and a
/// UTF-16 stream fed pieces of \p pieceSize units with \p roomSize units of room.
void checkUtf16(const namari_dictionary *dictionary, std::string_view text,
                std::size_t smallCapacity, std::size_t pieceSize, std::size_t roomSize) {
  const std::u16string units = utf16Of(text);
  const LibraryRun utf8 = convertWhole(dictionary, toUtf8(units));
  fuzzCheck(utf8.problem.empty(), utf8.problem.c_str());
  const std::u16string expected = toUtf16(utf8.output);
  const auto copy = std::make_unique<namari_utf16[]>(units.size() + 1);
  std::memcpy(copy.get(), units.data(), units.size() * sizeof(char16_t));
  for (const std::size_t room : {expected.size(), smallCapacity % (expected.size() + 1)}) {
    const auto out = std::make_unique<namari_utf16[]>(room + 1);
    const std::size_t length =
        namari_convert_utf16_with(dictionary, copy.get(), units.size(), out.get(), room);
    fuzzCheck(length == expected.size(), "UTF-16 gave another length than UTF-8");
    fuzzCheck(std::memcmp(out.get(), expected.data(), room * sizeof(char16_t)) == 0,
              "UTF-16 gave other units than UTF-8");
  }
  const BasicLibraryRun<char16_t> pieces = convertInPieces<char16_t>(
      dictionary, units, [pieceSize] { return pieceSize; }, [roomSize] { return roomSize; });
  fuzzCheck(pieces.problem.empty(), pieces.problem.c_str());
  fuzzCheck(pieces.output == expected, "a UTF-16 stream differs from the UTF-8 conversion");
}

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
  const std::vector<namari_finding> errors = checkErrors(encoding, copy.get(), dictionaryText);
  namari_load_error error{};
  if (namari_dictionary_load(dictionary.get(), copy.get(), dictionaryText.size(), &error) ==
      NAMARI_ERROR) {
    fuzzCheck(error.line > 0 && error.reason != nullptr, "a wrong text without its line");
    fuzzCheck(!errors.empty() && errors[0].line == error.line &&
                  std::string_view(errors[0].reason) == error.reason,
              "the checker's first error is not the one loading gives");
    for (const namari_finding &wrong : errors)
      fuzzCheck(refusedAlone(encoding, lineOf(encoding, dictionaryText, wrong.line)),
                "the checker calls a line wrong that loading takes");
    fuzzCheck(namari_phrase_count_with(dictionary.get()) == (builtin ? namari_phrase_count() : 0),
              "a wrong text left pairs behind");
    return;
  }
  fuzzCheck(errors.empty(), "the checker finds an error in a text that loads");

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

  if (encoding == NAMARI_UTF8)
    checkUtf16(dictionary.get(), text, smallCapacity, pieceSize, roomSize);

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
