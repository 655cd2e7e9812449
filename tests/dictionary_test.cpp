// Dictionaries of the caller's own through the C interface, case by case: the dictionary text
// format and its errors, the order in which pairs replace each other, and what the conversion does
// with phrases that the built-in pairs never have (ASCII, emoji, empty replacements, long ones).
#include "dictionary_reference.h"
#include "library_drivers.h"
#include "random_test_support.h"

#include <namari/namari.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

using namespace std::string_view_literals;
using DictionaryPtr = std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)>;

DictionaryPtr makeDictionary(namari_encoding encoding, unsigned flags) {
  return {namari_dictionary_new(encoding, flags), namari_dictionary_free};
}

/// A dictionary of \p encoding, with the built-in pairs when \p builtin, and each of \p texts
/// loaded in turn; each must load.
DictionaryPtr loaded(namari_encoding encoding, bool builtin,
                     std::initializer_list<std::string_view> texts) {
  DictionaryPtr dictionary = makeDictionary(encoding, builtin ? NAMARI_DICTIONARY_BUILTIN : 0);
  for (std::string_view text : texts) {
    namari_load_error error{};
    EXPECT_NE(namari_dictionary_load(dictionary.get(), text.data(), text.size(), &error),
              NAMARI_ERROR)
        << "line " << error.line << ": " << (error.reason ? error.reason : "") << " in " << text;
  }
  return dictionary;
}

/// The conversion of \p text with \p dictionary; every way of converting must agree on it.
std::string convertEveryWay(const namari_dictionary *dictionary, std::string_view text) {
  const LibraryRun whole = convertWhole(dictionary, text);
  EXPECT_EQ(whole.problem, "");
  const LibraryRun bytewise = convertInPieces(
      dictionary, text, [] { return 1; }, [] { return 1; });
  EXPECT_EQ(bytewise.problem, "");
  EXPECT_EQ(hex(bytewise.output), hex(whole.output)) << "stream fed byte by byte";
  const LibraryRun matches = applyMatches(dictionary, text);
  EXPECT_EQ(matches.problem, "");
  EXPECT_EQ(hex(matches.output), hex(whole.output)) << "matches replaced";
  return whole.output;
}

struct ConversionCase {
  const char *name;
  bool builtin;
  std::initializer_list<std::string_view> texts; // dictionary texts, loaded in order
  std::string_view input;
  std::string_view expected;
};

TEST(DictionaryContract, PairsReplaceEachOtherInOrder) {
  const ConversionCase cases[] = {
      {"a phrase of one's own beside the built-in pairs",
       true,
       {"ほな\tほんなら\n"},
       "ほなです",
       "ほんならじゃ"},
      {"a built-in pair overridden", true, {"です\tだす\n"}, "ですね", "じゃなあし"},
      {"a built-in pair overridden, the longer ones kept",
       true,
       {"です\tだす\n"},
       "ですよ",
       "だすよ"},
      {"a later line wins within a text", false, {"猫\tねこ\n猫\tにゃんこ\n"}, "猫", "にゃんこ"},
      {"a later text wins", false, {"猫\tねこ\n", "猫\tにゃんこ\n"}, "猫", "にゃんこ"},
      {"X TAB X keeps X and the phrases inside it",
       true,
       {"わたくし\tわたくし\n"},
       "わたくしたく",
       "わたくしとう"},
      {"an empty replacement deletes the phrase", false, {"えーと\t\n"}, "えーと、はい", "、はい"},
      {"without the built-in pairs only one's own", false, {"猫\tねこ\n"}, "猫です", "ねこです"},
      {"the longest phrase wins", false, {"a\t1\nab\t2\nabc\t3\n"}, "abcaba", "321"},
      {"a phrase that begins with ASCII, inside a run of ASCII",
       false,
       {"HTTP\tえいちてぃてぃぴー\n"},
       "GET HTTP/1.1",
       "GET えいちてぃてぃぴー/1.1"},
      {"an emoji phrase", false, {"😀\t(笑)\n"}, "ね😀😀", "ね(笑)(笑)"},
      {"characters code page 932 lacks", false, {"𠮷野家\tよしのや\n"}, "𠮷野家へ", "よしのやへ"},
      {"a replacement with TABs and spaces", false, {"区切り\t\t| \t\n"}, "A区切りB", "A\t| \tB"},
      {"a replacement is never converted again", false, {"a\tb\nb\tc\n"}, "ab", "bc"},
      {"phrases never span lines", false, {"ab\tX\n"}, "a\nb\r\nab", "a\nb\r\nX"},
      {"the end of a line stops a phrase", false, {"abc\tX\nb\tY\n"}, "ab\nab", "aY\naY"},
      {"ill-formed bytes begin no phrase and break one",
       false,
       {"ab\tX\n"},
       "a\xff"
       "b",
       "a\xff"
       "b"},
      {"NUL breaks a phrase", false, {"ab\tX\n"}, "a\0b"sv, "a\0b"sv},
  };
  for (const ConversionCase &row : cases) {
    SCOPED_TRACE(row.name);
    const DictionaryPtr dictionary = loaded(NAMARI_UTF8, row.builtin, row.texts);
    EXPECT_EQ(convertEveryWay(dictionary.get(), row.input), row.expected);
  }
}

// The mend at line ends, with the built-in pairs: 必要があります converts as it would before 」.
TEST(DictionaryContract, TheEndOfALineStopsAPhraseWithTheBuiltinPairs) {
  EXPECT_EQ(convertEveryWay(namari_builtin(NAMARI_UTF8), "必要があります」\n必要があります"),
            "必要があるんじゃ」\n必要があるんじゃ");
}

TEST(DictionaryContract, CodePage932PairsConvertCodePage932Text) {
  // 猫 TAB ねこ, ｱ (one byte 0xB1) TAB あ, and an override of です
  const DictionaryPtr dictionary = loaded(
      NAMARI_CP932, true,
      {"\x94\x4c\t\x82\xcb\x82\xb1\n\xb1\t\x82\xa0\r\n\x82\xc5\x82\xb7\t\x82\xbe\x82\xb7\n"});
  // 猫ですｱ -> ねこだすあ
  EXPECT_EQ(hex(convertEveryWay(dictionary.get(), "\x94\x4c\x82\xc5\x82\xb7\xb1")),
            hex("\x82\xcb\x82\xb1\x82\xbe\x82\xb7\x82\xa0"));
  // A lone lead byte at the end of a line is a character of its own: ｱ 0x82 LF ｱ
  EXPECT_EQ(hex(convertEveryWay(dictionary.get(), "\xb1\x82\n\xb1")),
            hex("\x82\xa0\x82\n\x82\xa0"));
}

TEST(DictionaryText, SkipsWhatIsNoPair) {
  const struct {
    const char *name;
    std::string_view text;
    std::size_t pairs;
  } cases[] = {
      {"empty", "", 0},
      {"comments and empty lines", "# a comment\n\n#猫\tねこ\r\n\r\n", 0},
      {"a byte order mark at the start", "\xef\xbb\xbf猫\tねこ\n", 1},
      {"CR LF line ends", "猫\tねこ\r\n犬\tいぬ\r\n", 2},
      {"no LF at the end", "猫\tねこ\n犬\tいぬ", 2},
      {"a TAB in the replacement", "猫\tね\tこ\n", 1},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    const DictionaryPtr dictionary = makeDictionary(NAMARI_UTF8, 0);
    namari_load_error error{99, "unset"};
    EXPECT_EQ(namari_dictionary_load(dictionary.get(), row.text.data(), row.text.size(), &error),
              row.pairs);
    EXPECT_EQ(error.line, 0u);
    EXPECT_EQ(error.reason, nullptr);
    EXPECT_EQ(namari_phrase_count_with(dictionary.get()), row.pairs);
  }
  // The byte order mark goes only at the very start, and the replacement keeps a CR that is not
  // part of a CR LF.
  const DictionaryPtr dictionary =
      loaded(NAMARI_UTF8, false, {"猫\tね\xef\xbb\xbfこ\n犬\tいぬ\r\r\n鳥\tとり\r"});
  EXPECT_EQ(convertEveryWay(dictionary.get(), "猫犬鳥"), "ね\xef\xbb\xbfこいぬ\rとり\r");
}

TEST(DictionaryText, AWrongLineIsReportedAndNothingIsAdded) {
  const struct {
    namari_encoding encoding;
    std::string_view text;
    std::size_t line;
    const char *reason;
  } cases[] = {
      {NAMARI_UTF8, "猫\tねこ\n犬いぬ\n", 2, "no TAB between the phrase and the replacement"},
      {NAMARI_UTF8, "# c\n\n\tねこ\n", 3, "the phrase is empty"},
      {NAMARI_UTF8, "猫\r猫\tねこ\n", 1, "the phrase holds a CR"},
      {NAMARI_UTF8, "猫\0\tねこ\n"sv, 1, "the phrase holds a NUL byte"},
      {NAMARI_UTF8, "猫\tねこ\n\xe7\x8c\tねこ\n", 2, "the phrase is not well-formed UTF-8"},
      {NAMARI_UTF8, "猫\tね\xff\n", 1, "the replacement is not well-formed UTF-8"},
      {NAMARI_UTF8, "\xef\xbb\xbf\xef\xbb\xbf猫\tね\n", 1, nullptr}, // a second BOM is a character
      {NAMARI_UTF8, "猫\tねこ\r\n犬\r\n", 2, "no TAB between the phrase and the replacement"},
      {NAMARI_UTF8, "猫\tねこ\n\xed\xa0\x80\tx", 2, "the phrase is not well-formed UTF-8"},
      // 0x82 TAB ...: the TAB ends the phrase, which ends with a lone lead byte
      {NAMARI_CP932, "\x82\tx\n", 1, "the phrase ends with a lead byte that has no second byte"},
      {NAMARI_CP932, "a\tb\nc\t\x82\r\n", 2,
       "the replacement ends with a lead byte that has no second byte"},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(hex(row.text));
    const DictionaryPtr dictionary =
        loaded(row.encoding, false, {row.encoding == NAMARI_UTF8 ? "まえ\tあと\n"sv : "a\tb\n"sv});
    namari_load_error error{};
    errno = 0;
    const std::size_t read =
        namari_dictionary_load(dictionary.get(), row.text.data(), row.text.size(), &error);
    if (row.reason == nullptr) {
      EXPECT_NE(read, NAMARI_ERROR);
      continue;
    }
    EXPECT_EQ(read, NAMARI_ERROR);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(error.line, row.line);
    EXPECT_STREQ(error.reason, row.reason);
    // Whole or not at all: the good lines before the wrong one were not added either.
    EXPECT_EQ(namari_phrase_count_with(dictionary.get()), 1u);
  }
}

TEST(DictionaryAdd, RejectsWhatIsNoPair) {
  const DictionaryPtr utf8 = makeDictionary(NAMARI_UTF8, 0);
  const DictionaryPtr cp932 = makeDictionary(NAMARI_CP932, 0);
  const struct {
    namari_dictionary *dictionary;
    const char *phrase;
    std::size_t phraseLength;
    const char *replacement;
    std::size_t replacementLength;
  } cases[] = {
      {nullptr, "a", 1, "b", 1},           {utf8.get(), "", 0, "b", 1},
      {utf8.get(), nullptr, 1, "b", 1},    {utf8.get(), "a", 1, nullptr, 1},
      {utf8.get(), "a\nb", 3, "b", 1},     {utf8.get(), "a\rb", 3, "b", 1},
      {utf8.get(), "a\0b", 3, "b", 1},     {utf8.get(), "\xc0\x80", 2, "b", 1}, // an overlong NUL
      {utf8.get(), "a", 1, "\xe3\x81", 2},                                      // cut short
      {cp932.get(), "\x82", 1, "b", 1},    {cp932.get(), "a", 1, "b\x82", 2},
      {cp932.get(), "\x82\n", 2, "b", 1}, // an LF where the second byte would be
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(
        hex(row.phrase == nullptr ? "(null)" : std::string_view(row.phrase, row.phraseLength)));
    errno = 0;
    EXPECT_EQ(namari_dictionary_add(row.dictionary, row.phrase, row.phraseLength, row.replacement,
                                    row.replacementLength),
              -1);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(namari_phrase_count_with(utf8.get()), 0u);
  EXPECT_EQ(namari_phrase_count_with(cp932.get()), 0u);
  // What the file format cannot hold, a pair added one by one can: a TAB or a leading # in the
  // phrase, an LF or NUL in the replacement; and a null replacement of length 0 is empty.
  EXPECT_EQ(namari_dictionary_add(utf8.get(), "#a\tb", 4, "x\ny\0"sv.data(), 4), 0);
  EXPECT_EQ(namari_dictionary_add(utf8.get(), "c", 1, nullptr, 0), 0);
  EXPECT_EQ(convertEveryWay(utf8.get(), "#a\tbc"), "x\ny\0"sv);
}

TEST(DictionaryInterface, RejectsWhatTheInterfaceRules) {
  errno = 0;
  EXPECT_EQ(namari_dictionary_new(static_cast<namari_encoding>(0), 0), nullptr);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(namari_dictionary_new(NAMARI_UTF8, 2), nullptr);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(namari_builtin(static_cast<namari_encoding>(3)), nullptr);
  EXPECT_EQ(errno, EINVAL);
  namari_dictionary_free(nullptr);

  namari_load_error error{};
  errno = 0;
  EXPECT_EQ(namari_dictionary_load(nullptr, "a\tb", 3, &error), NAMARI_ERROR);
  EXPECT_EQ(errno, EINVAL);
  const DictionaryPtr dictionary = makeDictionary(NAMARI_UTF8, 0);
  errno = 0;
  EXPECT_EQ(namari_dictionary_load(dictionary.get(), nullptr, 1, nullptr), NAMARI_ERROR);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(namari_dictionary_load(dictionary.get(), nullptr, 0, nullptr), 0u);

  char out[8];
  namari_match match{};
  namari_phrase phrase{};
  errno = 0;
  EXPECT_EQ(namari_convert_with(nullptr, "a", 1, out, sizeof out), NAMARI_ERROR);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(namari_max_converted_size_with(nullptr, 1), NAMARI_ERROR);
  EXPECT_EQ(namari_stream_new_with(nullptr), nullptr);
  EXPECT_EQ(namari_stream_max_held_with(nullptr), NAMARI_ERROR);
  EXPECT_EQ(namari_next_match_with(nullptr, "a", 1, 0, &match), -1);
  EXPECT_EQ(namari_phrase_count_with(nullptr), NAMARI_ERROR);
  EXPECT_EQ(namari_phrase_at_with(nullptr, 0, &phrase), -1);
  EXPECT_EQ(namari_phrase_at_with(dictionary.get(), 0, &phrase), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(namari_dictionary_encoding(nullptr), 0);
  EXPECT_EQ(namari_dictionary_encoding(dictionary.get()), NAMARI_UTF8);
}

// The built-in dictionaries are those that the functions of 1.1 use, and a dictionary made with
// the built-in pairs and nothing else converts as they do.
TEST(DictionaryInterface, TheBuiltinPairsAreTheOnesOf11) {
  for (const namari_encoding encoding : {NAMARI_UTF8, NAMARI_CP932}) {
    const namari_dictionary *builtin = namari_builtin(encoding);
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(namari_dictionary_encoding(builtin), encoding);
    EXPECT_EQ(namari_phrase_count_with(builtin), namari_phrase_count());
    EXPECT_EQ(namari_stream_max_held_with(builtin), std::size_t{NAMARI_STREAM_MAX_HELD});
    EXPECT_EQ(namari_max_converted_size_with(builtin, 600),
              namari_max_converted_size(encoding, 600));
    const DictionaryPtr copy = makeDictionary(encoding, NAMARI_DICTIONARY_BUILTIN);
    const std::string_view text = encoding == NAMARI_UTF8
                                      ? "わたしは、それでいいです。\nわたくしたく"sv
                                      // わたしは、それでいいです。
                                      : "\x82\xed\x82\xbd\x82\xb5\x82\xcd\x81\x41\x82\xbb\x82\xea"
                                        "\x82\xc5\x82\xa2\x82\xa2\x82\xc5\x82\xb7\x81\x42"sv;
    EXPECT_EQ(hex(convertEveryWay(copy.get(), text)), hex(convertWhole(encoding, text).output));
    // Adding nothing still leaves it as the built-in pairs; adding a pair and the pairs listed
    // stay in order, the new one among them.
    ASSERT_EQ(namari_dictionary_add(copy.get(), "zz", 2, "y", 1), 0);
    EXPECT_EQ(namari_phrase_count_with(copy.get()), namari_phrase_count() + 1);
    EXPECT_EQ(hex(convertEveryWay(copy.get(), text)), hex(convertWhole(encoding, text).output));
  }
}

TEST(DictionaryInterface, ListsPairsInKeyOrderWhateverTheyCameIn) {
  // UTF-8: code point order. Code page 932: by character value, where the one-byte ｱ (0xB1) comes
  // before the two-byte あ (0x82 0xA0), though its byte is the greater.
  const struct {
    namari_encoding encoding;
    std::string_view text;
    std::vector<std::string_view> order;
  } cases[] = {
      {NAMARI_UTF8, "猫\t1\nab\t2\na\t3\n😀\t4\nあ\t5\n", {"a", "ab", "あ", "猫", "😀"}},
      {NAMARI_CP932,
       "\x82\xa0\t1\n\xb1\t2\nb\t3\n\x82\xa0\xb1\t4\n",
       {"b", "\xb1", "\x82\xa0", "\x82\xa0\xb1"}},
  };
  for (const auto &row : cases) {
    const DictionaryPtr dictionary = loaded(row.encoding, false, {row.text});
    std::vector<std::string_view> listed;
    namari_phrase phrase{};
    for (std::size_t i = 0; namari_phrase_at_with(dictionary.get(), i, &phrase) == 0; ++i) {
      listed.emplace_back(phrase.from, phrase.from_length);
      // Both strings are also NUL-terminated.
      EXPECT_EQ(phrase.from[phrase.from_length], '\0');
      EXPECT_EQ(phrase.to[phrase.to_length], '\0');
    }
    EXPECT_EQ(listed, row.order);
  }
}

// Long phrases and replacements: a stream holds what a long phrase needs and says so, the bound
// on the output covers a long replacement, and a conversion that does not fit is cut in the middle
// of one as snprintf would.
TEST(DictionaryInterface, LongPhrasesAndReplacements) {
  const std::string phrase(1000, 'p');
  const std::string replacement(5000, 'r');
  const DictionaryPtr dictionary = makeDictionary(NAMARI_UTF8, 0);
  ASSERT_EQ(namari_dictionary_add(dictionary.get(), phrase.data(), phrase.size(),
                                  replacement.data(), replacement.size()),
            0);
  EXPECT_GE(namari_stream_max_held_with(dictionary.get()), phrase.size());
  EXPECT_GE(namari_max_converted_size_with(dictionary.get(), phrase.size()), replacement.size());
  const std::string text = "x" + phrase + "\n" + phrase.substr(1) + "\r\n" + phrase;
  const std::string expected = "x" + replacement + "\n" + phrase.substr(1) + "\r\n" + replacement;
  EXPECT_EQ(convertEveryWay(dictionary.get(), text), expected);
  for (const std::size_t capacity : {0u, 1u, 2000u, 5001u, 6000u, 11000u}) {
    const LibraryRun cut = convertWithin(dictionary.get(), text, capacity);
    EXPECT_EQ(cut.problem, "");
    EXPECT_EQ(cut.length, expected.size());
    EXPECT_EQ(cut.output, expected.substr(0, capacity));
  }
}

// After a change the dictionary makes its index anew, and the strings it handed out before are
// not needed: what a match gives points into the dictionary as it is now.
TEST(DictionaryInterface, ChangesTakeEffectAtTheNextUse) {
  const DictionaryPtr dictionary = loaded(NAMARI_UTF8, false, {"猫\tねこ\n"});
  EXPECT_EQ(convertEveryWay(dictionary.get(), "猫犬"), "ねこ犬");
  ASSERT_EQ(namari_dictionary_add(dictionary.get(), "犬", 3, "いぬ", 6), 0);
  EXPECT_EQ(convertEveryWay(dictionary.get(), "猫犬"), "ねこいぬ");
  namari_load_error error{};
  const std::string_view wrong = "猫\tにゃん\nx";
  EXPECT_EQ(namari_dictionary_load(dictionary.get(), wrong.data(), wrong.size(), &error),
            NAMARI_ERROR);
  EXPECT_EQ(convertEveryWay(dictionary.get(), "猫犬"), "ねこいぬ");
}

} // namespace
} // namespace namari
