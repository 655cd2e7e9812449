// convertUtf8 against the reference converter seen through code page 932, on random lines: whole,
// in pieces as a reader hands them over, and into buffers too small for them. And the worked
// examples that pin that oracle to known results.
#include "converter.h"
#include "random_test_support.h"
#include "reference_converter.h"
#include "utf8_line_material.h"
#include "utf8_phrase_table.h"
#include "utf8_reference_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

constexpr std::uint64_t kSeed = 0x7574662d38; // fixed, so a failure can be replayed
constexpr std::size_t kLines = 30000;
constexpr std::size_t kPiecedLines = 10000;
constexpr std::size_t kCapacityLines = 4000;

// Up to \p maxMaterials pieces of material; keys come four times as often as any other kind, so
// that phrases meet, overlap and are broken often, and one line in eight ends inside a key.
std::string randomLine(Engine &engine, std::size_t maxMaterials) {
  const auto choice = [&engine] { return static_cast<std::uint32_t>(engine()); };
  std::string line;
  for (std::size_t count = below(engine, maxMaterials + 1); count > 0; --count) {
    const std::size_t kind = below(engine, kUtf8MaterialKinds + 3);
    line += utf8Material(
        kind < kUtf8MaterialKinds ? static_cast<Utf8Material>(kind) : Utf8Material::kKey, choice());
  }
  if (below(engine, 8) == 0)
    line += utf8Material(Utf8Material::kKeyStart, choice());
  return line;
}

// What one call of convertUtf8 did with a buffer of a given capacity.
struct Converted {
  Utf8Conversion conversion;
  std::string output;  // the bytes ahead of the returned length
  std::string misused; // how the buffer was misused; empty when it was not
};

// Converts a heap copy of exactly \p text, so that the sanitizers see a read past it, into a buffer
// of \p capacity bytes followed by a canary, and checks that the buffer was used as promised.
Converted convert(std::string_view text, bool lineEnds, std::size_t capacity) {
  const std::unique_ptr<char[]> input(new char[text.size()]);
  std::copy(text.begin(), text.end(), input.get());
  std::vector<char> buffer(capacity + kCanarySize, kCanary);
  Converted converted{
      convertUtf8(input.get(), text.size(), lineEnds, buffer.data(), capacity), {}, {}};
  const std::size_t written = converted.conversion.written;
  const auto canary = buffer.begin() + static_cast<std::ptrdiff_t>(capacity);
  if (!std::all_of(canary, buffer.end(), [](char byte) { return byte == kCanary; }))
    converted.misused = "wrote past the buffer";
  else if (capacity == 0 && (written != 0 || buffer[0] != kCanary))
    converted.misused = "wrote into a buffer of 0 bytes";
  else if (capacity != 0 && (written >= capacity || buffer[written] != '\0'))
    converted.misused = "no terminator at the returned length";
  else if (converted.conversion.read > text.size())
    converted.misused = "read past the text";
  else
    converted.output.assign(buffer.data(), written);
  return converted;
}

testing::AssertionResult failure(std::string_view line, std::string_view expected,
                                 const Converted &converted) {
  return testing::AssertionFailure()
         << "line     " << hex(line) << "\n  expected " << hex(expected) << "\n  got      "
         << hex(converted.output) << "\n  read " << converted.conversion.read << " of "
         << line.size() << ", wrote " << converted.conversion.written << "\n  "
         << converted.misused;
}

// The whole line at once, into a buffer of exactly the size maxUtf8ConvertedSize() promises.
testing::AssertionResult convertsLikeReference(const std::string &line, std::string_view expected) {
  const std::size_t capacity = maxUtf8ConvertedSize(line.size());
  if (expected.size() >= capacity)
    return testing::AssertionFailure()
           << "line " << hex(line) << "converts to more than " << capacity - 1 << " bytes";
  const Converted converted = convert(line, true, capacity);
  if (!converted.misused.empty() || converted.conversion.read != line.size() ||
      converted.output != expected)
    return failure(line, expected, converted);
  return testing::AssertionSuccess();
}

// The line as a reader hands it over: in pieces cut at random points, some shorter than
// kUtf8Lookahead, each converted with what the one before left unread in front of it, and the end
// of the line given with the last piece only, which may bring no new bytes.
testing::AssertionResult convertsInPieces(Engine &engine, const std::string &line,
                                          std::string_view expected) {
  std::string converted;
  std::string pending;
  std::string cuts;
  for (std::size_t at = 0;;) {
    const std::size_t longest = below(engine, 2) == 0 ? kUtf8Lookahead : 4 * kUtf8Lookahead;
    const std::size_t size = std::min(below(engine, longest + 1), line.size() - at);
    pending.append(line, at, size);
    at += size;
    cuts += std::to_string(at) + " ";
    // Now and then the line end is learnt only after the last bytes were handed over.
    const bool lineEnds = at == line.size() && (size == 0 || below(engine, 4) != 0);
    const Converted call = convert(pending, lineEnds, maxUtf8ConvertedSize(pending.size()));
    const std::size_t unread = pending.size() - std::min(call.conversion.read, pending.size());
    if (!call.misused.empty() || (lineEnds && unread != 0) || unread >= kUtf8Lookahead)
      return failure(line, expected, call) << "\n  on a piece " << hex(pending) << "(line end "
                                           << lineEnds << "), the line cut after " << cuts;
    converted += call.output;
    pending.erase(0, call.conversion.read);
    if (lineEnds)
      break;
  }
  if (converted != expected)
    return testing::AssertionFailure()
           << "line     " << hex(line) << "\n  expected " << hex(expected) << "\n  got      "
           << hex(converted) << "\n  the line cut after " << cuts;
  return testing::AssertionSuccess();
}

// Whether \p line ends inside a key of two or more characters: with the first two or more of its
// characters, but not all of them.
bool endsInsideKey(std::string_view line) {
  for (std::size_t i = 0; i + 1 < std::size(kUtf8PhraseTable); ++i) {
    const std::string_view key = kUtf8PhraseTable[i].key;
    // Japanese characters are 3 bytes: a start of 2 characters or more, short of the whole key.
    for (std::size_t length = 6; length < key.size(); length += 3)
      if (line.ends_with(key.substr(0, length)))
        return true;
  }
  return false;
}

TEST(Utf8ConverterRandomTest, MatchesTheReference) {
  Engine engine(kSeed);
  std::size_t replaced = 0;     // lines in which some phrase was found
  std::size_t partialAtEnd = 0; // lines that end inside a key of two or more characters
  for (std::size_t i = 0; i < kLines; ++i) {
    const std::string line = randomLine(engine, 14);
    const std::vector<ReferenceStep> steps = utf8ReferenceSteps(line);
    const std::string expected = joinSteps(steps).piece;
    ASSERT_TRUE(convertsLikeReference(line, expected));
    replaced += expected != line;
    partialAtEnd += endsInsideKey(line);
  }
  // The comparison is only as good as the lines: they must meet the phrases often.
  EXPECT_GT(replaced, kLines / 2);
  EXPECT_GT(partialAtEnd, kLines / 50);
}

TEST(Utf8ConverterRandomTest, PiecesGiveWhatTheWholeLineGives) {
  Engine engine(kSeed);
  for (std::size_t i = 0; i < kPiecedLines; ++i) {
    const std::string line = randomLine(engine, 40);
    ASSERT_TRUE(convertsInPieces(engine, line, utf8ReferenceConvert(line)));
  }
}

// With too little room the output is the longest run of whole pieces that fits, and the text read
// is exactly what those pieces stand for: a replacement, a character or a sequence set aside is
// never cut, and nothing is written past the buffer.
TEST(Utf8ConverterRandomTest, TooSmallCapacityEndsOnAPieceBoundary) {
  Engine engine(kSeed);
  for (std::size_t i = 0; i < kCapacityLines; ++i) {
    const std::string line = randomLine(engine, 12);
    const std::vector<ReferenceStep> steps = utf8ReferenceSteps(line);
    const std::size_t full = joinSteps(steps).piece.size();
    for (std::size_t capacity = 0; capacity <= full + 1; ++capacity) {
      const ReferenceStep expected = joinSteps(steps, capacity);
      const Converted converted = convert(line, true, capacity);
      ASSERT_TRUE(converted.misused.empty() && converted.output == expected.piece &&
                  converted.conversion.read == expected.read)
          << failure(line, expected.piece, converted).message() << "\n  capacity " << capacity
          << ", expected to read " << expected.read;
    }
  }
}

struct Case {
  const char *name;
  std::string_view line;
  std::string_view expected;
};

// Worked examples that pin the oracle itself to known results; the converter is held to the
// oracle by the tests above.
TEST(Utf8ReferenceTest, WorkedExamples) {
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"sentence", "わたしは、それでいいです。", "うちは、ほいてええちや。"},
      // わたく: no key ends inside it; at た the key たく fits wholly inside the line
      {"the end of a line stops a phrase as any other character does", "それはわたく",
       "それはわとう"},
      {"a line ending inside a key that holds no other keeps it", "それはすくなくと",
       "それはすくなくと"},
      {"a failed lookup moves on by one character", "わたくだ", "わとうじゃ"},
      {"a character code page 932 cannot hold breaks a phrase", "わたく😀", "わとう😀"},
      {"NUL is text", "あほ\0ばか"sv, "ばかたれ\0ばかたれ"sv},
      {"kanji key", "以前から", "前から"},
      {"longest key", "下さい。", "くれなはらんろかなし。"},
      {"a combining mark breaks a phrase", "た\u0301く", "た\u0301く"},
      {"a BOM passes and begins no phrase", "\uFEFFです。", "\uFEFFじゃがなあし。"},
      {"〜 U+301C comes back as itself, not as ～ U+FF5E", "あほ〜", "ばかたれ〜"},
      {"¥ U+00A5 comes back as itself, not as a backslash", "¥だ", "¥じゃ"},
      {"0x01, the placeholder, is text", "あほ\x01あほ", "ばかたれ\x01ばかたれ"},
      {"CR and 0x1A are characters", "だ\rだ\x1a", "じゃ\rじゃ\x1a"},
      // だ, E0 80 80 (an overlong form of NUL: three characters of one byte), だ
      {"overlong form", "だ\xe0\x80\x80だ", "じゃ\xe0\x80\x80じゃ"},
      // あ, ED A0 80 (a surrogate), ほ
      {"a surrogate breaks a phrase", "あ\xed\xa0\x80ほ", "あ\xed\xa0\x80ほ"},
      // わたく, then く cut short (E3 81): not the end of a partial key, but two bytes set aside
      {"a sequence cut short at the end", "わたく\xe3\x81", "わとう\xe3\x81"},
      // E3 then あ (E3 81 82): a lead byte without its sequence, then a whole character
      {"a phrase begins after a stray lead byte", "\xe3あほ", "\xe3ばかたれ"},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(hex(utf8ReferenceConvert(row.line)), hex(row.expected));
  }
}

TEST(Utf8ReferenceTest, WhatPassesThroughCodePage932) {
  const struct {
    std::string_view character;
    bool passes;
  } cases[] = {
      {"あ", true},          {"ｱ", true},
      {"\\", true},          {"\r", true},
      {"～", true},          {"〜", false},
      {"¥", false},          {"\u00A2", false},
      {"\U00020BB7", false}, {"😀", false},
      {"\uFEFF", false},     {"\u0301", false},
      {"\U000E0041", false}, {std::string_view("\0", 1), false},
      {"\x01", false},
  };
  for (const auto &row : cases)
    EXPECT_EQ(passesThroughCp932(row.character), row.passes) << hex(row.character);
}

// Every key alone converts to its replacement; this fails if the oracle set aside a character of
// the dictionary.
TEST(Utf8ReferenceTest, EveryKeyAloneConvertsToItsReplacement) {
  const std::span<const PhraseEntry> entries(kUtf8PhraseTable.data(), kUtf8PhraseTable.size() - 1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key)
      continue; // of equal keys the last one is taken
    EXPECT_EQ(utf8ReferenceConvert(entries[i].key), entries[i].replacement) << entries[i].key;
  }
}

} // namespace
} // namespace namari
