// The reference converter for UTF-8, pinned to worked examples.
#include "random_test_support.h"
#include "utf8_phrase_table.h"
#include "utf8_reference_converter.h"

#include <gtest/gtest.h>

#include <span>
#include <string_view>

namespace namari {
namespace {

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
      {"a line ending inside a partial key keeps it", "それはわたく", "それはわたく"},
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
