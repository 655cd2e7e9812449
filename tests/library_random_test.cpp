// The library on random texts of many lines with every kind of line end: namari_convert and the
// matches against the reference converters line by line, cut at random capacities, and streams fed
// in random pieces with random room against namari_convert.
#include "library_drivers.h"
#include "random_test_support.h"
#include "reference_converter.h"
#include "utf8_line_material.h"
#include "utf8_reference_converter.h"

#include <namari/namari.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

constexpr std::uint64_t kSeed = 0x6c69626e616d; // fixed, so a failure can be replayed
constexpr std::size_t kReferenceTexts = 3000;
constexpr std::size_t kStreamTexts = 3000;

std::uint32_t choice(Engine &engine) { return static_cast<std::uint32_t>(engine()); }

// A line of UTF-8 material; keys come four times as often as any other kind, so that phrases
// meet, overlap and are broken often.
std::string utf8Line(Engine &engine, std::size_t materials) {
  std::string line;
  for (; materials > 0; --materials) {
    const std::size_t kind = below(engine, kUtf8MaterialKinds + 3);
    line += utf8Material(kind < kUtf8MaterialKinds ? static_cast<Utf8Material>(kind)
                                                   : Utf8Material::kKey,
                         choice(engine));
  }
  if (below(engine, 6) == 0)
    line += utf8Material(Utf8Material::kKeyStart, choice(engine));
  return line;
}

// The keys of the code page 932 dictionary, as the interface shows them.
const std::vector<std::string> &cp932Keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> found;
    namari_phrase phrase{};
    for (std::size_t i = 0; namari_phrase_at(NAMARI_CP932, i, &phrase) == 0; ++i)
      found.emplace_back(phrase.from, phrase.from_length);
    return found;
  }();
  return keys;
}

char byteBetween(Engine &engine, unsigned low, unsigned high) {
  return static_cast<char>(low + below(engine, high - low + 1));
}

// A line of code page 932 material: whole keys, keys cut at any byte (a stray lead byte where a
// character is cut), keys entered from any byte, stray lead bytes, the bytes that are text in the
// library but not in the program (NUL, 0x1A, a lone CR) and the placeholder 0x01, kana, kanji,
// ASCII, half-width katakana and the full stop that ends many keys.
std::string cp932Line(Engine &engine, std::size_t materials) {
  const std::vector<std::string> &keys = cp932Keys();
  std::string line;
  for (; materials > 0; --materials) {
    const std::string_view key = keys[below(engine, keys.size())];
    switch (below(engine, 14)) {
    case 0:
      line += key.substr(0, 1 + below(engine, key.size()));
      break;
    case 1:
      line += key.substr(below(engine, key.size()));
      break;
    case 2:
      line +=
          below(engine, 2) == 0 ? byteBetween(engine, 0x80, 0x9f) : byteBetween(engine, 0xe0, 0xff);
      break;
    case 3: {
      static constexpr char kControls[] = {'\0', '\x01', '\x1a', '\r', '\t'};
      line += kControls[below(engine, std::size(kControls))];
      break;
    }
    case 4: // hiragana
      line += {'\x82', byteBetween(engine, 0x9f, 0xf1)};
      break;
    case 5: // kanji
      line += {byteBetween(engine, 0x88, 0x9f), byteBetween(engine, 0x40, 0xfc)};
      break;
    case 6:
      line += byteBetween(engine, 0x20, 0x7e);
      break;
    case 7: // half-width katakana
      line += byteBetween(engine, 0xa1, 0xdf);
      break;
    case 8: // 。
      line += "\x81\x42";
      break;
    default:
      line += key;
      break;
    }
  }
  return line;
}

// A text of up to six lines, each ended by LF or CR LF, the last one often by nothing; now and
// then a line of a few hundred pieces, longer than any window or buffer the library keeps.
std::string randomText(Engine &engine, namari_encoding encoding) {
  std::string text;
  for (std::size_t lines = below(engine, 7); lines > 0; --lines) {
    const std::size_t materials =
        below(engine, 20) == 0 ? 100 + below(engine, 400) : below(engine, 13);
    text += encoding == NAMARI_UTF8 ? utf8Line(engine, materials) : cp932Line(engine, materials);
    if (lines > 1 || below(engine, 2) == 0)
      text += below(engine, 2) == 0 ? "\n" : "\r\n";
  }
  return text;
}

// The code page 932 reference for a line in which every byte is text. The reference ends a line at
// a NUL, so the placeholder 0x01, which no key holds and which likewise begins no phrase and breaks
// one, stands in for each NUL. Copied text keeps its order and no replacement holds 0x01, so the
// placeholders come back in order, each to be the byte it stood for.
std::string cp932Reference(std::string_view line) {
  constexpr char kPlaceholder = '\x01';
  std::string stood(line);
  std::string original; // the NUL and 0x01 bytes of the line, in order
  for (char &byte : stood)
    if (byte == '\0' || byte == kPlaceholder) {
      original += byte;
      byte = kPlaceholder;
    }
  std::string converted = referenceConvert(stood, kPhraseTable, AtLineEnd::kStopsPhrase);
  std::size_t next = 0;
  for (char &byte : converted)
    if (byte == kPlaceholder)
      byte = next < original.size() ? original[next++] : '?';
  EXPECT_EQ(next, original.size()) << "placeholders lost or gained in " << hex(line);
  return converted;
}

// The reference conversion of a text: its lines split at LF, a CR before the LF taken with it,
// each line converted on its own and its line end kept.
std::string referenceText(namari_encoding encoding, std::string_view text) {
  const auto convertLine = [encoding](std::string_view line) {
    return encoding == NAMARI_UTF8 ? utf8ReferenceConvert(line) : cp932Reference(line);
  };
  std::string converted;
  for (;;) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos)
      return converted + convertLine(text);
    const std::size_t textEnd = lf > 0 && text[lf - 1] == '\r' ? lf - 1 : lf;
    converted += convertLine(text.substr(0, textEnd));
    converted += text.substr(textEnd, lf + 1 - textEnd);
    text.remove_prefix(lf + 1);
  }
}

testing::AssertionResult sameBytes(std::string_view text, const LibraryRun &run,
                                   std::string_view expected, const char *how) {
  if (run.problem.empty() && run.output == expected)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << how << ": " << run.problem << "\n  text     " << hex(text) << "\n  expected "
         << hex(expected) << "\n  got      " << hex(run.output);
}

class LibraryRandomTest : public testing::TestWithParam<namari_encoding> {};

// namari_convert and the matches against the reference, and the bound and the prefix written at a
// random capacity too small for the text.
TEST_P(LibraryRandomTest, ConvertsLikeTheReferenceLineByLine) {
  const namari_encoding encoding = GetParam();
  Engine engine(kSeed + static_cast<std::uint64_t>(encoding));
  std::size_t replaced = 0;
  for (std::size_t i = 0; i < kReferenceTexts; ++i) {
    const std::string text = randomText(engine, encoding);
    const std::string expected = referenceText(encoding, text);
    const LibraryRun whole = convertWhole(encoding, text);
    ASSERT_TRUE(sameBytes(text, whole, expected, "namari_convert"));
    ASSERT_LE(whole.length, namari_max_converted_size(encoding, text.size())) << hex(text);
    ASSERT_TRUE(sameBytes(text, applyMatches(encoding, text), expected, "matches replaced"));
    const std::size_t capacity = below(engine, expected.size() + 1);
    const LibraryRun cut = convertWithin(encoding, text, capacity);
    ASSERT_EQ(cut.length, expected.size()) << hex(text);
    ASSERT_TRUE(sameBytes(text, cut, std::string_view(expected).substr(0, capacity), "cut"))
        << "capacity " << capacity;
    replaced += expected != text;
  }
  // The comparison is only as good as the texts: they must meet the phrases often.
  EXPECT_GT(replaced, kReferenceTexts / 2);
}

// A piece or room size: often 0 or 1, often a few bytes, sometimes thousands.
std::size_t randomSize(Engine &engine) {
  switch (below(engine, 5)) {
  case 0:
    return below(engine, 2);
  case 1:
    return below(engine, 9);
  case 2:
    return below(engine, 65);
  default:
    return below(engine, 5000);
  }
}

TEST_P(LibraryRandomTest, StreamsInRandomPiecesAndRoomGiveTheConversion) {
  const namari_encoding encoding = GetParam();
  Engine engine(kSeed + static_cast<std::uint64_t>(encoding));
  for (std::size_t i = 0; i < kStreamTexts; ++i) {
    const std::string text = randomText(engine, encoding);
    const LibraryRun whole = convertWhole(encoding, text);
    ASSERT_EQ(whole.problem, "");
    const auto size = [&engine] { return randomSize(engine); };
    ASSERT_TRUE(sameBytes(text, convertInPieces(encoding, text, size, size), whole.output,
                          "random pieces and room"));
    const auto one = [] { return std::size_t{1}; };
    ASSERT_TRUE(
        sameBytes(text, convertInPieces(encoding, text, one, size), whole.output, "one byte"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothEncodings, LibraryRandomTest,
                         testing::Values(NAMARI_UTF8, NAMARI_CP932),
                         [](const testing::TestParamInfo<namari_encoding> &param) {
                           return std::string(param.param == NAMARI_UTF8 ? "Utf8" : "Cp932");
                         });

} // namespace
} // namespace namari
