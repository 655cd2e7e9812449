// convertUtf16, the conversion of JavaScript's strings, against the library's UTF-8 conversion of
// the same text: worked examples, random texts whole, and every room too small for them.
#include "converter.h"
#include "random_test_support.h"
#include "utf16.h"
#include "utf16_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

constexpr std::uint64_t kSeed = 0x7574662d3136; // fixed, so a failure can be replayed

std::string show(std::u16string_view text) {
  std::string shown;
  for (const char16_t unit : text) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04x ", static_cast<unsigned>(unit));
    shown += digits;
  }
  return shown;
}

// Converts \p text into \p room units followed by a canary, checking that nothing is written past
// them.
testing::AssertionResult convertsInto(std::u16string_view text, std::size_t room,
                                      std::u16string &output, std::size_t &read) {
  const std::u16string input(text); // a copy of exactly the text, for the sanitizers
  std::vector<char16_t> buffer(room + kCanarySize, u'\x5a5a');
  const Utf16Conversion done = convertUtf16(input.data(), input.size(), buffer.data(), room);
  for (std::size_t i = room; i < buffer.size(); ++i)
    if (buffer[i] != u'\x5a5a')
      return testing::AssertionFailure() << "wrote past a room of " << room;
  if (done.written > room || done.read > text.size())
    return testing::AssertionFailure() << "read " << done.read << ", wrote " << done.written;
  output.assign(buffer.data(), done.written);
  read = done.read;
  return testing::AssertionSuccess();
}

testing::AssertionResult convertsAsUtf8Does(std::u16string_view text) {
  const std::u16string expected = utf8ConversionOf(text);
  std::u16string output;
  std::size_t read = 0;
  if (auto result = convertsInto(text, expected.size(), output, read); !result)
    return result << " for " << show(text);
  if (read != text.size() || output != expected)
    return testing::AssertionFailure()
           << "text     " << show(text) << "\n  expected " << show(expected) << "\n  got      "
           << show(output) << "\n  read " << read << " of " << text.size();
  return testing::AssertionSuccess();
}

TEST(Utf16ConverterTest, WorkedExamples) {
  const struct {
    const char *name;
    std::u16string_view text;
    std::u16string_view expected;
  } cases[] = {
      {"sentence", u"わたしは、それでいいです。", u"うちは、ほいてええちや。"},
      {"longest growth", u"ったし", u"ったことじゃしするし"},
      {"NUL breaks a phrase and is no end", u"で\0すあほ\0あほ", u"で\0すばかたれ\0ばかたれ"},
      {"line ends break phrases", u"で\nす\r\nです\r", u"で\nす\r\nじゃ\r"},
      {"a lone surrogate breaks a phrase", u"で\xd800す\xdc00です", u"で\xd800す\xdc00じゃ"},
      {"a surrogate pair passes whole", u"😀です𠮷", u"😀じゃ𠮷"},
      {"byte order mark and U+FFFF", u"\xfeffです\xffff", u"\xfeffじゃ\xffff"},
      {"empty", u"", u""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(utf8ConversionOf(c.text), c.expected) << c.name << " (the UTF-8 conversion)";
    EXPECT_TRUE(convertsAsUtf8Does(c.text)) << c.name;
  }
}

// Random text of keys, their starts, kana, ASCII alone and in runs that pass four units at a
// time, line ends, NUL, surrogates alone and paired, and units at the edges of the key index's
// range.
std::u16string randomText(Engine &engine, std::size_t pieces) {
  static constexpr std::u16string_view kOthers[] = {u"あ",     u"い",     u"で",
                                                    u"す",     u"。",     u"、",
                                                    u"a",      u" ",      u"\n",
                                                    u"\r\n",   u"\r",     {u"\0", 1},
                                                    u"\xd800", u"\xdc00", u"\xdbff\xdfff",
                                                    u"😀",      u"\xffff", u"\x7f",
                                                    u"\x80",   u"\xff",   u"ASCII text, 0-9\t"};
  std::u16string text;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (below(engine, 2) == 0) {
      const Utf16Entry &entry = kUtf16PhraseTable[below(engine, std::size(kUtf16PhraseTable) - 1)];
      text += entry.key.substr(0, 1 + below(engine, entry.key.size()));
    } else {
      text += kOthers[below(engine, std::size(kOthers))];
    }
  }
  return text;
}

TEST(Utf16ConverterTest, RandomTextConvertsAsInUtf8) {
  Engine engine(kSeed);
  std::size_t replaced = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::u16string text = randomText(engine, below(engine, 30));
    ASSERT_TRUE(convertsAsUtf8Does(text));
    replaced += utf8ConversionOf(text) != text;
  }
  EXPECT_GT(replaced, 10000u); // the texts must meet the phrases often
}

// With too little room the output is the start of the whole conversion, and converting the rest
// of the text from where it stopped gives the rest of it: it stops between whole pieces.
TEST(Utf16ConverterTest, TooLittleRoomStopsBetweenPieces) {
  Engine engine(kSeed);
  for (int i = 0; i < 2000; ++i) {
    const std::u16string text = randomText(engine, below(engine, 12));
    const std::u16string whole = utf8ConversionOf(text);
    for (std::size_t room = 0; room <= whole.size(); ++room) {
      std::u16string output;
      std::size_t read = 0;
      ASSERT_TRUE(convertsInto(text, room, output, read)) << show(text);
      const std::u16string rest = utf8ConversionOf(std::u16string_view(text).substr(read));
      ASSERT_EQ(show(output + rest), show(whole)) << "room " << room << ", read " << read;
      ASSERT_TRUE(room == whole.size() ? read == text.size() : read < text.size());
    }
  }
}

} // namespace
} // namespace namari
