// convertLine against the reference converter, on random lines under the real table and under
// random tables, and the table-only cases that the real table cannot show.
#include "converter.h"
#include "dictionary_generator.h"
#include "phrase_entry.h"
#include "phrase_table.h"
#include "random_test_support.h"
#include "reference_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

constexpr std::uint64_t kSeed = 0x6e616d617269; // fixed, so a failure can be replayed
constexpr std::size_t kTableCount = 400;
constexpr std::size_t kLinesPerTable = 150;
constexpr std::size_t kPhraseTableLines = 30000;

char randomByte(Engine &engine, unsigned low, unsigned high) {
  return static_cast<char>(low + below(engine, high - low + 1));
}

std::span<const PhraseEntry> phraseEntriesOf(std::span<const PhraseEntry> table) {
  return table.first(table.size() - 1);
}

// A random line of material that reaches the corners of the lookup: whole keys, keys cut at any
// byte (a stray lead byte where a two-byte character is cut), keys entered from their second byte,
// stray lead bytes, zero bytes, kana, kanji, ASCII, half-width katakana and the table's own
// characters.
std::string randomLine(Engine &engine, std::span<const PhraseEntry> table,
                       std::span<const std::string> alphabet) {
  const std::span<const PhraseEntry> entries = phraseEntriesOf(table);
  std::string line;
  for (std::size_t pieces = below(engine, 12); pieces > 0; --pieces) {
    const std::string_view key =
        entries.empty() ? std::string_view("\x82\xa0") : entries[below(engine, entries.size())].key;
    switch (below(engine, 13)) {
    case 0:
    case 1:
    case 2:
      line += key;
      break;
    case 3:
      line += key.substr(0, 1 + below(engine, key.size()));
      break;
    case 4:
      line += key.substr(below(engine, key.size()));
      break;
    case 5: // stray lead byte
      line +=
          below(engine, 2) == 0 ? randomByte(engine, 0x80, 0x9f) : randomByte(engine, 0xe0, 0xff);
      break;
    case 6:
      line += below(engine, 4) == 0 ? '\0' : randomByte(engine, 0x20, 0x7e);
      break;
    case 7: // hiragana
      line += {'\x82', randomByte(engine, 0x9f, 0xf1)};
      break;
    case 8: // kanji
      line += {randomByte(engine, 0x88, 0x9f), randomByte(engine, 0x40, 0xfc)};
      break;
    case 9:
      line += randomByte(engine, 0x20, 0x7e);
      break;
    case 10: // half-width katakana
      line += randomByte(engine, 0xa1, 0xdf);
      break;
    case 11: // ideographic full stop, which ends many keys
      line += "\x81\x42";
      break;
    default:
      if (!alphabet.empty())
        line += alphabet[below(engine, alphabet.size())];
      break;
    }
  }
  if (below(engine, 6) == 0) // a lone lead byte right before the terminator
    line += randomByte(engine, 0x80, 0x9f);
  return line;
}

// The overload the driver calls for the real table, so that it is the one under test there.
std::size_t convert(const std::string &line, char *out, std::size_t capacity,
                    std::span<const PhraseEntry> table) {
  if (table.data() == std::data(kPhraseTable))
    return convertLine(line.c_str(), out, capacity);
  return convertLine(line.c_str(), out, capacity, table);
}

// Converts into a buffer of \p capacity bytes with a canary after it, and checks the output
// against the reference: the bytes, the returned length, the terminator and the canary.
testing::AssertionResult convertsLikeReference(const std::string &line, std::size_t capacity,
                                               std::span<const PhraseEntry> table) {
  std::vector<char> buffer(capacity + kCanarySize, kCanary);
  const std::size_t length = convert(line, buffer.data(), capacity, table);
  const std::string expected = referenceConvertWithin(line, capacity, table);
  const auto failure = [&] {
    return testing::AssertionFailure()
           << "line " << hex(line) << "capacity " << capacity << "\n  expected " << hex(expected)
           << "\n  got      " << hex({buffer.data(), std::min(length, capacity)});
  };
  const auto canary = buffer.begin() + static_cast<std::ptrdiff_t>(capacity);
  if (!std::all_of(canary, buffer.end(), [](char byte) { return byte == kCanary; }))
    return failure() << "\n  wrote past the buffer";
  if (capacity == 0)
    return std::all_of(buffer.begin(), buffer.end(), [](char byte) { return byte == kCanary; }) &&
                   length == 0
               ? testing::AssertionSuccess()
               : failure() << "\n  wrote into a buffer of 0 bytes";
  if (length >= capacity || buffer[length] != '\0')
    return failure() << "\n  returned length " << length << " without a terminator there";
  if (std::string_view(buffer.data(), length) != expected)
    return failure();
  return testing::AssertionSuccess();
}

// Length of the line as the converter sees it: up to its first zero byte.
std::size_t lineLength(const std::string &line) { return std::min(line.find('\0'), line.size()); }

// The whole conversion fits a buffer of exactly the size that the dictionary's growth promises.
testing::AssertionResult convertsLikeReference(const std::string &line,
                                               std::span<const PhraseEntry> table) {
  const std::size_t bound = maxConvertedLength(lineLength(line), maxGrowth(table));
  if (referenceConvert(line, table).size() > bound)
    return testing::AssertionFailure()
           << "line " << hex(line) << "converts to more than " << bound << " bytes";
  return convertsLikeReference(line, bound + 1, table);
}

TEST(ConverterRandomTest, MatchesTheReferenceUnderThePhraseTable) {
  Engine engine(kSeed);
  for (std::size_t i = 0; i < kPhraseTableLines; ++i) {
    ASSERT_TRUE(convertsLikeReference(randomLine(engine, kPhraseTable, {}), kPhraseTable));
  }
}

TEST(ConverterRandomTest, MatchesTheReferenceUnderGeneratedTables) {
  Engine engine(kSeed);
  for (std::uint64_t seed = 0; seed < kTableCount; ++seed) {
    SCOPED_TRACE("dictionary seed " + std::to_string(seed));
    const GeneratedDictionary dictionary(seed);
    ASSERT_TRUE(isValidDictionary(dictionary.table()));
    for (std::size_t i = 0; i < kLinesPerTable; ++i)
      ASSERT_TRUE(convertsLikeReference(
          randomLine(engine, dictionary.table(), dictionary.alphabet()), dictionary.table()));
  }
}

// With too little room the output is the longest run of whole pieces that fits: a replacement or
// a character is never cut, and nothing is written past the buffer.
TEST(ConverterRandomTest, TooSmallCapacityEndsOnAPieceBoundary) {
  Engine engine(kSeed);
  const auto everyCapacity = [](const std::string &line, std::span<const PhraseEntry> table) {
    const std::size_t full = referenceConvert(line, table).size();
    for (std::size_t capacity = 0; capacity <= full + 1; ++capacity)
      ASSERT_TRUE(convertsLikeReference(line, capacity, table));
  };
  for (std::size_t i = 0; i < 2000; ++i)
    everyCapacity(randomLine(engine, kPhraseTable, {}), kPhraseTable);
  for (std::uint64_t seed = 0; seed < 100; ++seed) {
    SCOPED_TRACE("dictionary seed " + std::to_string(seed));
    const GeneratedDictionary dictionary(seed);
    for (std::size_t i = 0; i < 20; ++i)
      everyCapacity(randomLine(engine, dictionary.table(), dictionary.alphabet()),
                    dictionary.table());
  }
}

struct Case {
  const char *name;
  std::string_view line;
  std::string_view expected;
};

void expectConversions(std::span<const PhraseEntry> table, std::span<const Case> cases) {
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    const std::string line(row.line);
    std::vector<char> out(maxConvertedLength(line.size(), maxGrowth(table)) + 1);
    const std::size_t length = convert(line, out.data(), out.size(), table);
    EXPECT_EQ(hex({out.data(), length}), hex(row.expected));
    EXPECT_EQ(hex(referenceConvert(line, table)), hex(row.expected)) << "(reference converter)";
  }
}

// Worked examples under the real table, held against both converters so that the oracle itself
// is pinned to known results.
TEST(ConverterRandomTest, WorkedExamplesUnderThePhraseTable) {
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"empty line", ""sv, ""sv},
      // わたく + だ -> わ + とう + じゃ: the failed lookup at わ moves on by one character only
      {"partial key then other text", "\x82\xed\x82\xbd\x82\xad\x82\xbe"sv,
       "\x82\xed\x82\xc6\x82\xa4\x82\xb6\x82\xe1"sv},
      // わたく at the end stays: the rest is copied and たく is not looked up again
      {"partial key at the end", "\x82\xed\x82\xbd\x82\xad"sv, "\x82\xed\x82\xbd\x82\xad"sv},
      // わたく + lone lead byte -> わ + とう + 0x82: the lone lead byte is a character of its own
      {"partial key then lone lead byte", "\x82\xed\x82\xbd\x82\xad\x82"sv,
       "\x82\xed\x82\xc6\x82\xa4\x82"sv},
      {"lone lead byte alone", "\x82"sv, "\x82"sv},
      // あほ NUL ばか -> ばかたれ: the zero byte ends the line
      {"zero byte inside", "\x82\xa0\x82\xd9\0\x82\xce\x82\xa9"sv,
       "\x82\xce\x82\xa9\x82\xbd\x82\xea"sv},
      // 0x8C 0x82 then 0xBE: the bytes 0x82 0xBE spell だ across a character boundary
      {"key across a character boundary", "\x8c\x82\xbe"sv, "\x8c\x82\xbe"sv},
      // いる。 -> おる。: the leftmost key wins over る。 that begins later
      {"leftmost key wins", "\x82\xa2\x82\xe9\x81\x42"sv, "\x82\xa8\x82\xe9\x81\x42"sv},
      // です。わたくし -> じゃがなあし。おら
      {"longest key, then the next lookup after it",
       "\x82\xc5\x82\xb7\x81\x42\x82\xed\x82\xbd\x82\xad\x82\xb5"sv,
       "\x82\xb6\x82\xe1\x82\xaa\x82\xc8\x82\xa0\x82\xb5\x81\x42\x82\xa8\x82\xe7"sv},
      // ですから + だ -> じゃけん + じゃ
      {"longest of three nested keys", "\x82\xc5\x82\xb7\x82\xa9\x82\xe7\x82\xbe"sv,
       "\x82\xb6\x82\xe1\x82\xaf\x82\xf1\x82\xb6\x82\xe1"sv},
  };
  expectConversions(kPhraseTable, cases);
}

TEST(ConverterTableTest, EqualKeysTakeTheHighestPosition) {
  static constexpr PhraseEntry kTable[] = {
      {"ab", "1"}, {"ab", "2"}, {"ab", "3"}, {"abc", "4"}, {"abc", "5"}, {"", ""},
  };
  static_assert(isValidDictionary(kTable));
  const Case cases[] = {
      {"equal keys", "ab", "3"},
      {"equal longer keys", "abc", "5"},
      {"longer key does not match", "abd", "3d"},
      {"repeated", "xabcab", "x53"},
  };
  expectConversions(kTable, cases);
}

// Positions 0-4998 hold "a", 4999 holds "b"; with \p pastLimit, position 5000 holds "bb" and 5001
// holds "c", which the lookup must never see.
std::vector<PhraseEntry> tableAtTheLookupLimit(bool pastLimit) {
  std::vector<PhraseEntry> table(kLookupLimit - 1, PhraseEntry{"a", "A"});
  table.push_back({"b", "B"});
  if (pastLimit) {
    table.push_back({"bb", "X"});
    table.push_back({"c", "Y"});
  }
  table.push_back({"", ""});
  return table;
}

TEST(ConverterTableTest, OnlyPositionsBelowTheLookupLimitAreFound) {
  const std::vector<PhraseEntry> full = tableAtTheLookupLimit(false);
  EXPECT_TRUE(isValidDictionary(full));
  const Case lastFound[] = {{"entry at 4999", "b", "B"}, {"both sides", "abab", "ABAB"}};
  expectConversions(full, lastFound);

  const Case neverFound[] = {
      {"entry at 4999", "b", "B"},
      {"longer key at 5000 is not taken", "bb", "BB"},
      {"key at 5001", "c", "c"},
      {"mixed", "abcbb", "ABcBB"},
  };
  expectConversions(tableAtTheLookupLimit(true), neverFound);
}

TEST(ConverterTableTest, TerminatorOnlyTableConvertsNothing) {
  static constexpr PhraseEntry kTable[] = {{"", ""}};
  static_assert(isValidDictionary(kTable));
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"empty", ""sv, ""sv},
      {"ASCII", "abc"sv, "abc"sv},
      // です。 ｱ
      {"kana and half-width", "\x82\xc5\x82\xb7\x81\x42\xb1"sv, "\x82\xc5\x82\xb7\x81\x42\xb1"sv},
      {"lone lead byte at the end", "a\x82"sv, "a\x82"sv},
      {"zero byte inside", "ab\0cd"sv, "ab"sv},
  };
  expectConversions(kTable, cases);
}

// A one-byte character 0xA0-0xDF sorts before a two-byte character in key order, although its
// byte is larger: a lookup that compared bytes would stop too early and miss the later keys.
TEST(ConverterTableTest, KeysWithHalfWidthCharactersFollowKeyOrder) {
  static constexpr PhraseEntry kTable[] = {
      {"\xb1", "K"},             // ｱ
      {"\xb1\x82\xa0", "L"},     // ｱあ
      {"\x82\xa0", "A"},         // あ
      {"\x82\xa0\xb1", "M"},     // あｱ
      {"\x82\xa0\xb1\xb1", "N"}, // あｱｱ
      {"", ""},
  };
  static_assert(isValidDictionary(kTable));
  static_assert(std::string_view("\xb1") > std::string_view("\x82\xa0"), "byte order differs");
  const Case cases[] = {
      {"one-byte key", "\xb1", "K"},
      {"one-byte then two-byte", "\xb1\x82\xa0", "L"},
      {"two-byte key after a one-byte key", "\x82\xa0", "A"},
      {"two-byte then one-byte", "\x82\xa0\xb1", "M"},
      {"longest of three", "\x82\xa0\xb1\xb1\xb1", "NK"},
      {"partial key at the end", "\x82\xa0\xb1\xb1", "N"},
      {"no longer key", "\x82\xa0\xb2", "A\xb2"},
  };
  expectConversions(kTable, cases);
}

// The comparison is only as good as the tables: each of them must keep the rules, and together
// they must show every corner the generator is there for.
TEST(DictionaryGeneratorTest, TablesKeepTheRulesAndReachTheCorners) {
  std::size_t terminatorOnly = 0, equalKeys = 0, prefixKeys = 0, byteOrderDiffers = 0,
              emptyReplacement = 0, longKey = 0;
  for (std::uint64_t seed = 0; seed < kTableCount; ++seed) {
    const GeneratedDictionary dictionary(seed);
    const std::span<const PhraseEntry> table = dictionary.table();
    ASSERT_TRUE(isValidDictionary(table)) << "seed " << seed;
    const std::span<const PhraseEntry> entries = phraseEntriesOf(table);
    terminatorOnly += entries.empty();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      emptyReplacement += entries[i].replacement.empty();
      longKey += entries[i].key.size() >= 12;
      if (i > 0) {
        equalKeys += entries[i - 1].key == entries[i].key;
        prefixKeys += entries[i].key.size() > entries[i - 1].key.size() &&
                      entries[i].key.starts_with(entries[i - 1].key);
        byteOrderDiffers += entries[i - 1].key > entries[i].key;
      }
    }
  }
  EXPECT_GT(terminatorOnly, 0u);
  EXPECT_GT(equalKeys, 0u);
  EXPECT_GT(prefixKeys, 0u);
  EXPECT_GT(byteOrderDiffers, 0u);
  EXPECT_GT(emptyReplacement, 0u);
  EXPECT_GT(longKey, 0u);
}

} // namespace
} // namespace namari
