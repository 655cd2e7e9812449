// UTF-8 characters and convertUtf8 on worked examples: the same phrases as in code page 932, and
// every byte that is not part of a replaced phrase passed through as it came.
#include "converter.h"
#include "random_test_support.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

using namespace std::string_view_literals;

// Well-formed UTF-8 byte sequences, one row per line of Unicode's table of them: the first byte's
// range, then the ranges of the bytes after it.
struct ByteRange {
  unsigned low;
  unsigned high;
};
constexpr ByteRange kAny{0x80, 0xBF};
const std::vector<std::vector<ByteRange>> kWellFormed = {
    {{0x00, 0x7F}},
    {{0xC2, 0xDF}, kAny},
    {{0xE0, 0xE0}, {0xA0, 0xBF}, kAny},
    {{0xE1, 0xEC}, kAny, kAny},
    {{0xED, 0xED}, {0x80, 0x9F}, kAny},
    {{0xEE, 0xEF}, kAny, kAny},
    {{0xF0, 0xF0}, {0x90, 0xBF}, kAny, kAny},
    {{0xF1, 0xF3}, kAny, kAny, kAny},
    {{0xF4, 0xF4}, {0x80, 0x8F}, kAny, kAny},
};

// The character at the start of \p bytes, read straight from the table.
Character tableCharAt(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  for (const std::vector<ByteRange> &row : kWellFormed) {
    if (bytes.size() < row.size())
      continue;
    bool fits = true;
    for (std::size_t i = 0; i < row.size(); ++i)
      fits = fits && byte(i) >= row[i].low && byte(i) <= row[i].high;
    if (!fits)
      continue;
    static constexpr unsigned kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
    unsigned value = byte(0) & kLeadBits[row.size() - 1];
    for (std::size_t i = 1; i < row.size(); ++i)
      value = value << 6 | (byte(i) & 0x3Fu);
    return {value == 0 ? kPastUnicode : value, static_cast<unsigned>(row.size())};
  }
  return {kPastUnicode + byte(0), 1};
}

testing::AssertionResult readsAsTheTableSays(std::string_view bytes) {
  const Character got = utf8CharAt(bytes.data(), bytes.data() + bytes.size());
  const Character expected = tableCharAt(bytes);
  if (got.value == expected.value && got.width == expected.width)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << hex(bytes) << ": value " << std::hex << got.value << " width " << got.width
         << ", expected " << expected.value << " width " << expected.width;
}

// Every sequence of one, two and three bytes, and four-byte sequences around every boundary, each
// also cut short by the end of the text.
TEST(Utf8CharAt, ReadsEverySequenceAsUnicodeDefinesIt) {
  for (unsigned a = 0; a < 256; ++a) {
    ASSERT_TRUE(readsAsTheTableSays(std::string(1, static_cast<char>(a))));
    for (unsigned b = 0; b < 256; ++b) {
      const char two[] = {static_cast<char>(a), static_cast<char>(b)};
      ASSERT_TRUE(readsAsTheTableSays({two, 2}));
      for (unsigned c = 0; c < 256; ++c) {
        const char three[] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
        ASSERT_TRUE(readsAsTheTableSays({three, 3}));
      }
    }
  }
  constexpr std::array<unsigned, 8> kEdges = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0xBF, 0xC0, 0xFF};
  for (unsigned a = 0xF0; a < 0x100; ++a)
    for (unsigned b = 0x70; b < 0xD0; ++b)
      for (const unsigned c : kEdges)
        for (const unsigned d : kEdges) {
          const char four[] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                               static_cast<char>(d)};
          ASSERT_TRUE(readsAsTheTableSays({four, 4}));
        }
}

struct Case {
  const char *name;
  std::string_view text;
  std::string_view expected;
};

std::string convertWhole(std::string_view text) {
  std::string out(maxUtf8ConvertedSize(text.size()), '\0');
  const Utf8Conversion done = convertUtf8(text.data(), text.size(), true, out.data(), out.size());
  EXPECT_EQ(done.read, text.size());
  out.resize(done.written);
  return out;
}

// The line converted in two calls: the first \p cut bytes without the line's end, then the rest
// with it, as a reader that gets the line in two blocks does.
std::string convertCut(std::string_view text, std::size_t cut) {
  std::string out(maxUtf8ConvertedSize(text.size()), '\0');
  const Utf8Conversion first = convertUtf8(text.data(), cut, false, out.data(), out.size());
  EXPECT_LE(first.read, cut);
  EXPECT_GE(first.read + kUtf8Lookahead - 1, cut) << "stopped before what it could decide";
  const std::string_view rest = text.substr(first.read);
  const Utf8Conversion second = convertUtf8(rest.data(), rest.size(), true,
                                            out.data() + first.written, out.size() - first.written);
  out.resize(first.written + second.written);
  return out;
}

void expectConversions(std::span<const Case> cases) {
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(hex(convertWhole(row.text)), hex(row.expected));
    for (std::size_t cut = 0; cut <= row.text.size(); ++cut)
      ASSERT_EQ(hex(convertCut(row.text, cut)), hex(row.expected)) << "cut at " << cut;
  }
}

// The phrases and rules of namari, in UTF-8, with the library's rule at the end of a line.
TEST(ConvertUtf8, ConvertsAsNamariDoes) {
  const Case cases[] = {
      {"empty", "", ""},
      {"sentence", "わたしは、それでいいです。", "うちは、ほいてええちや。"},
      {"ASCII", "plain text, 123", "plain text, 123"},
      {"key at the end", "それはです", "それはじゃ"},
      {"longest key", "です。", "じゃがなあし。"},
      {"longer keys passed over", "ですかな", "じゃろうかな"},
      {"leftmost key wins", "いる。", "おる。"},
      {"next lookup after the key", "ですからだ", "じゃけんじゃ"},
      // The end of the line stops a phrase as any other character does (namari keeps the rest).
      {"a partial key at the end stops there", "それはわたく", "それはわとう"},
      {"a line ends inside a key that holds no other", "すくなくと", "すくなくと"},
      {"failed lookup moves on one character", "わたくだ", "わとうじゃ"},
      {"phrase onto itself", "前から", "前から"},
      // 下 comes before 以 in code point order, after it in code page 932 order
      {"kanji keys", "以前から下さい。", "前からくれなはらんろかなし。"},
      {"first key", "あほ", "ばかたれ"},
      {"last key", "近所の近く", "にきのにき"},
      {"longest growth", "ったし", "ったことじゃしするし"},
      {"half-width katakana", "ﾃﾞｰﾀです", "ﾃﾞｰﾀじゃ"},
  };
  expectConversions(cases);
}

// What code page 932 cannot hold, and bytes that are no text at all, pass as they are, begin no
// phrase and break a phrase they stand in.
TEST(ConvertUtf8, PassesEveryOtherByteAndBreaksPhrasesWithIt) {
  const Case cases[] = {
      {"emoji inside a phrase", "わた😀し", "わた😀し"},
      {"emoji after a partial key", "わたく😀", "わとう😀"},
      {"four-byte kanji", "𠮷です", "𠮷じゃ"},
      {"combining mark", "て\u3099いる", "て\u3099おる"},
      {"byte order mark", "\ufeffです", "\ufeffじゃ"},
      {"byte order mark inside", "で\ufeffす", "で\ufeffす"},
      {"NUL inside a phrase", "で\0す"sv, "で\0す"sv},
      {"NUL is no end", "あほ\0ばか"sv, "ばかたれ\0ばかたれ"sv},
      {"0x1A",
       "です\x1a"
       "です",
       "じゃ\x1a"
       "じゃ"},
      {"CR", "で\rす\rです", "で\rす\rじゃ"},
      {"cut sequence before a key", "\xe3\x81です", "\xe3\x81じゃ"},
      {"cut sequence in a phrase", "わた\xe3\x81", "わた\xe3\x81"},
      {"continuation byte", "\x80です\xbf", "\x80じゃ\xbf"},
      // で as an overlong four-byte sequence is four bytes of no character
      {"overlong", "\xf0\x83\x81\xa7\xe3\x81\x99", "\xf0\x83\x81\xa7\xe3\x81\x99"},
      {"surrogate", "\xed\xa0\x80です", "\xed\xa0\x80じゃ"},
      {"past U+10FFFF", "\xf4\x90\x80\x80です", "\xf4\x90\x80\x80じゃ"},
      {"bytes that never occur", "\xc0\xc1\xf5\xff\xfeです", "\xc0\xc1\xf5\xff\xfeじゃ"},
      {"lone lead byte at the end", "です\xe3", "じゃ\xe3"},
  };
  expectConversions(cases);
}

// With too little room the conversion stops before the first piece that does not fit, and has
// read exactly the text of the pieces it wrote.
TEST(ConvertUtf8, TooLittleRoomEndsOnAPiece) {
  const std::string_view text = "わたしは😀です。";
  const std::string whole = convertWhole(text); // うち は 😀 じゃがなあし。
  const std::size_t ends[] = {0, 6, 9, 13, 34};
  const std::size_t reads[] = {0, 9, 12, 16, 25};
  for (std::size_t capacity = 0; capacity <= whole.size() + 1; ++capacity) {
    SCOPED_TRACE(capacity);
    std::string out(capacity + 8, '#');
    const Utf8Conversion done = convertUtf8(text.data(), text.size(), true, out.data(), capacity);
    std::size_t piece = 0;
    while (piece + 1 < std::size(ends) && ends[piece + 1] < capacity)
      ++piece;
    EXPECT_EQ(done.written, ends[piece]);
    EXPECT_EQ(done.read, reads[piece]);
    EXPECT_EQ(out.substr(0, done.written), whole.substr(0, done.written));
    EXPECT_EQ(out.substr(capacity), std::string(8, '#')) << "wrote past the buffer";
  }
}

} // namespace
} // namespace namari
