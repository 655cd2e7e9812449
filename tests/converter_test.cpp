// convertLine over the real dictionary: the longest-match rules, character boundaries, the ends of
// a line, and the output capacity.
#include "converter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

using namespace std::string_view_literals;

// Converts \p line (which may hold a 0x00) with a buffer that always suffices.
std::string convert(std::string_view line) {
  const std::string input(line); // c_str() adds the terminator
  std::vector<char> out(maxConvertedSize(input.size()));
  const std::size_t length = convertLine(input.c_str(), out.data(), out.size());
  EXPECT_EQ(out[length], '\0');
  return std::string(out.data(), length);
}

struct Case {
  const char *name;
  std::string_view input;
  std::string_view expected;
};

// Inputs are code page 932 bytes; the comment gives the text.
const Case kCases[] = {
    {"EmptyLine", "", ""},
    {"AsciiPassesThrough", "abc, 123! <p>", "abc, 123! <p>"},
    // ｱｲｳｴｵ (half-width katakana, one byte each)
    {"HalfWidthKatakanaPassesThrough", "\xb1\xb2\xb3\xb4\xb5", "\xb1\xb2\xb3\xb4\xb5"},
    // 日本語の文章
    {"KanjiWithoutKeyPassesThrough", "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd",
     "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd"},
    // これです -> これじゃ
    {"KeyAtEndOfLine", "\x82\xb1\x82\xea\x82\xc5\x82\xb7", "\x82\xb1\x82\xea\x82\xb6\x82\xe1"},
    // いる。 -> おる。 although る。 is a key too
    {"LeftmostKeyWinsOverLongerLaterKey", "\x82\xa2\x82\xe9\x81\x42", "\x82\xa8\x82\xe9\x81\x42"},
    // です。 -> じゃがなあし。
    {"LongestKeyWins", "\x82\xc5\x82\xb7\x81\x42",
     "\x82\xb6\x82\xe1\x82\xaa\x82\xc8\x82\xa0\x82\xb5\x81\x42"},
    // ですかな -> じゃろうかな, passing over ですから
    {"LongerKeysThatFailArePassedOver", "\x82\xc5\x82\xb7\x82\xa9\x82\xc8",
     "\x82\xb6\x82\xe1\x82\xeb\x82\xa4\x82\xa9\x82\xc8"},
    // ですよ -> じゃよ
    {"KeyFollowedByCharacterThatContinuesNoKey", "\x82\xc5\x82\xb7\x82\xe6",
     "\x82\xb6\x82\xe1\x82\xe6"},
    // です。わたくし -> じゃがなあし。おら
    {"LookupRestartsAfterReplacement", "\x82\xc5\x82\xb7\x81\x42\x82\xed\x82\xbd\x82\xad\x82\xb5",
     "\x82\xb6\x82\xe1\x82\xaa\x82\xc8\x82\xa0\x82\xb5\x81\x42\x82\xa8\x82\xe7"},
    // ですからだ -> じゃけんじゃ
    {"LookupRestartsAfterLongKey", "\x82\xc5\x82\xb7\x82\xa9\x82\xe7\x82\xbe",
     "\x82\xb6\x82\xe1\x82\xaf\x82\xf1\x82\xb6\x82\xe1"},
    // わたくしは -> おらは
    {"KeyBeforeCharacterThatBeginsNoKey", "\x82\xed\x82\xbd\x82\xad\x82\xb5\x82\xcd",
     "\x82\xa8\x82\xe7\x82\xcd"},
    // わたしは、それでいいです。 -> うちは、ほいてええちや。
    {"WholeSentence",
     "\x82\xed\x82\xbd\x82\xb5\x82\xcd\x81\x41\x82\xbb\x82\xea\x82\xc5\x82\xa2\x82\xa2\x82\xc5\x82"
     "\xb7\x81\x42",
     "\x82\xa4\x82\xbf\x82\xcd\x81\x41\x82\xd9\x82\xa2\x82\xc4\x82\xa6\x82\xa6\x82\xbf\x82\xe2\x81"
     "\x42"},
    // <b>わたし</b>です -> <b>うち</b>じゃ
    {"AsciiMarkupAroundKeys", "<b>\x82\xed\x82\xbd\x82\xb5</b>\x82\xc5\x82\xb7",
     "<b>\x82\xa4\x82\xbf</b>\x82\xb6\x82\xe1"},
    // それはわたく: the line ends inside the key わたくし, so the rest is kept, たく included
    {"PartialKeyAtEndIsKept", "\x82\xbb\x82\xea\x82\xcd\x82\xed\x82\xbd\x82\xad",
     "\x82\xbb\x82\xea\x82\xcd\x82\xed\x82\xbd\x82\xad"},
    // わたくだ -> わ とう じゃ: the failed lookup at わ moves on one character only
    {"FailedPartialKeyMovesOnOneCharacter", "\x82\xed\x82\xbd\x82\xad\x82\xbe",
     "\x82\xed\x82\xc6\x82\xa4\x82\xb6\x82\xe1"},
    // わたく + lone lead byte 0x82 -> わ とう 0x82: a lone lead byte is a character, not the end
    {"LoneLeadByteAfterPartialKey", "\x82\xed\x82\xbd\x82\xad\x82", "\x82\xed\x82\xc6\x82\xa4\x82"},
    {"LoneLeadByteAlone", "\x82", "\x82"},
    // 0x8c 0x82 is one character, then ｾ (0xbe): the bytes 0x82 0xbe spell だ but start no
    // character
    {"KeysOnlyWhereCharactersBegin", "\x8c\x82\xbe", "\x8c\x82\xbe"},
    // a stray lead byte 0x82 swallows the first byte of です, so nothing lines up with a key
    {"StrayLeadByteShiftsCharacterBoundaries", "\x82\x82\xc5\x82\xb7", "\x82\x82\xc5\x82\xb7"},
    // あほ, 0x00, ばか -> ばかたれ: the zero byte ends the line
    {"ZeroByteEndsConversion", "\x82\xa0\x82\xd9\0\x82\xce\x82\xa9"sv,
     "\x82\xce\x82\xa9\x82\xbd\x82\xea"},
    // 以前から下さい。 -> 前からくれなはらんろかなし。 (kanji keys in Shift_JIS order)
    {"KanjiKeys", "\x88\xc8\x91\x4f\x82\xa9\x82\xe7\x89\xba\x82\xb3\x82\xa2\x81\x42",
     "\x91\x4f\x82\xa9\x82\xe7\x82\xad\x82\xea\x82\xc8\x82\xcd\x82\xe7\x82\xf1\x82\xeb\x82\xa9\x82"
     "\xc8\x82\xb5\x81\x42"},
    // 前から stays 前から: the phrase mapped to itself keeps から inside it from converting
    {"PhraseMappedToItself", "\x91\x4f\x82\xa9\x82\xe7", "\x91\x4f\x82\xa9\x82\xe7"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case &row, std::ostream *os) { *os << row.name; }

class ConvertLineCase : public testing::TestWithParam<Case> {};

TEST_P(ConvertLineCase, GivesExpectedBytes) {
  EXPECT_EQ(convert(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Converter, ConvertLineCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &row) { return row.param.name; });

// Every phrase entry is found alone, and between characters that cannot extend or precede a key.
TEST(ConverterDictionary, EveryEntryIsFoundAloneAndInsideText) {
  for (std::size_t i = 0; i < kPhraseCount; ++i) {
    const PhraseEntry &entry = kPhraseTable[i];
    SCOPED_TRACE(testing::Message() << "entry " << i);
    EXPECT_EQ(convert(entry.key), entry.replacement);
    const std::string inside = "x \xb1" + std::string(entry.key) + "\xb1 y";
    EXPECT_EQ(convert(inside), "x \xb1" + std::string(entry.replacement) + "\xb1 y");
  }
}

// The exported bound is reached by the entry with the greatest growth, and never exceeded.
TEST(ConverterCapacity, BoundIsTightForTheGreatestGrowth) {
  std::string line;
  for (int i = 0; i < 1000; ++i)
    line += "\x82\xc1\x82\xbd\x82\xb5"; // ったし, 6 bytes -> 20 bytes
  const std::string converted = convert(line);
  EXPECT_EQ(converted.size(), 20000u);
  EXPECT_EQ(maxConvertedSize(line.size()), converted.size() + 1);
}

// Too small a buffer is a caller's mistake; the converter still ends the line inside the buffer,
// after the last whole replacement or character that fits, and touches nothing beyond it.
TEST(ConverterCapacity, StopsAtCapacityWithoutWritingPastIt) {
  // です。です。 -> じゃがなあし。 (14 bytes) twice
  const char *line = "\x82\xc5\x82\xb7\x81\x42\x82\xc5\x82\xb7\x81\x42";
  const std::string once = "\x82\xb6\x82\xe1\x82\xaa\x82\xc8\x82\xa0\x82\xb5\x81\x42";
  struct {
    std::size_t capacity;
    std::string expected;
  } const rows[] = {{1, ""}, {14, ""}, {15, once}, {28, once}, {29, once + once}};
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << "capacity " << row.capacity);
    std::vector<char> out(row.capacity + 8, '#');
    const std::size_t length = convertLine(line, out.data(), row.capacity);
    EXPECT_EQ(std::string(out.data(), length), row.expected);
    EXPECT_EQ(out[length], '\0');
    EXPECT_EQ(std::string(out.data() + row.capacity, 8), "########");
  }
  char untouched = '#';
  EXPECT_EQ(convertLine(line, &untouched, 0), 0u);
  EXPECT_EQ(untouched, '#');
}

} // namespace
} // namespace namari
