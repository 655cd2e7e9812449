// UTF-16 text through the C interface with dictionaries of one's own: held to the UTF-8 conversion
// of the same text on random dictionaries and texts that reach surrogate pairs, lone surrogates,
// characters either side of the surrogates, line ends and NUL; its matches, a room too small, and
// what it refuses.
#include "library_drivers.h"
#include "random_test_support.h"
#include "utf16_support.h"

#include <namari/namari.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

using DictionaryPtr = std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)>;

/// The UTF-16 conversion of \p text, made with a room of exactly its length.
std::u16string convertedUtf16(const namari_dictionary *dictionary, std::u16string_view text) {
  const std::size_t length =
      namari_convert_utf16_with(dictionary, unitsOf(text), text.size(), nullptr, 0);
  EXPECT_NE(length, NAMARI_ERROR);
  std::u16string out(length, u'\0');
  EXPECT_EQ(namari_convert_utf16_with(dictionary, unitsOf(text), text.size(),
                                      reinterpret_cast<namari_utf16 *>(out.data()), out.size()),
            length);
  EXPECT_LE(length, namari_max_converted_size_utf16_with(dictionary, text.size()));
  return out;
}

/// The UTF-8 conversion of \p text's UTF-8 form, back in UTF-16.
std::u16string convertedUtf8(const namari_dictionary *dictionary, std::u16string_view text) {
  const std::string bytes = toUtf8(text);
  const std::size_t length =
      namari_convert_with(dictionary, bytes.data(), bytes.size(), nullptr, 0);
  std::string out(length, '\0');
  namari_convert_with(dictionary, bytes.data(), bytes.size(), out.data(), out.size());
  return toUtf16(out);
}

/// The text with every match of namari_next_match_utf16_with replaced.
std::u16string matchesReplaced(const namari_dictionary *dictionary, std::u16string_view text) {
  std::u16string out;
  std::size_t from = 0;
  namari_match_utf16 match{};
  while (namari_next_match_utf16_with(dictionary, unitsOf(text), text.size(), from, &match) == 1) {
    EXPECT_GE(match.offset, from);
    out += text.substr(from, match.offset - from);
    out.append(reinterpret_cast<const char16_t *>(match.replacement), match.replacement_length);
    from = match.offset + match.length;
  }
  return out + std::u16string(text.substr(from));
}

// Characters of every width and either side of the surrogates, and those that end a line or break
// phrases.
const char32_t kAlphabet[] = {U'a',      U'b',      U'\u3042',     U'\u3044',     U'\uD7FF',
                              U'\uE000', U'\uFFFF', U'\U0001F600', U'\U00020000', U'\u00E9'};
const char16_t kBreakers[] = {u'\n', u'\r', u'\0', 0xD800, 0xDC00, 0xDBFF};

std::u16string utf16Of(char32_t code) {
  if (code < 0x10000)
    return std::u16string(1, static_cast<char16_t>(code));
  return {static_cast<char16_t>(0xD7C0 + (code >> 10)),
          static_cast<char16_t>(0xDC00 | (code & 0x3FF))};
}

template <typename Engine> std::u16string randomWord(Engine &engine, std::size_t most) {
  std::u16string word;
  const std::size_t length = 1 + engine() % most;
  for (std::size_t i = 0; i < length; ++i)
    word += utf16Of(kAlphabet[engine() % std::size(kAlphabet)]);
  return word;
}

TEST(Utf16DictionaryTest, RandomTextsConvertAsInUtf8) {
  std::mt19937_64 engine(20261214);
  for (int round = 0; round < 300; ++round) {
    const bool builtin = round % 5 == 0;
    // Some dictionaries have no key that begins with ASCII: runs of it then pass without lookups.
    const bool asciiKeys = round % 3 != 1;
    const DictionaryPtr dictionary(
        namari_dictionary_new(NAMARI_UTF8, builtin ? NAMARI_DICTIONARY_BUILTIN : 0),
        namari_dictionary_free);
    std::vector<std::u16string> words;
    // Some are large enough that the keys that go on with two characters are bisected by the
    // third, whose offset in a key's UTF-8 is not its offset in the text.
    const std::size_t pairs = round % 10 == 9 ? 6000 + engine() % 4000 : engine() % 40;
    for (std::size_t i = 0; i < pairs; ++i) {
      std::u16string word = randomWord(engine, 4);
      while (!asciiKeys && word[0] < 0x80)
        word = randomWord(engine, 4);
      const std::string phrase = toUtf8(word);
      const std::string replacement = engine() % 6 == 0 ? "" : toUtf8(randomWord(engine, 6));
      ASSERT_EQ(namari_dictionary_add(dictionary.get(), phrase.data(), phrase.size(),
                                      replacement.data(), replacement.size()),
                0);
      words.push_back(toUtf16(phrase));
    }
    for (int text = 0; text < 10; ++text) {
      std::u16string input;
      const std::size_t pieces = engine() % 30;
      for (std::size_t i = 0; i < pieces; ++i) {
        const auto kind = engine() % 5;
        if (kind == 0 && !words.empty())
          input += words[engine() % words.size()];
        else if (kind == 1)
          input += kBreakers[engine() % std::size(kBreakers)];
        else if (kind == 2)
          input += u"\u308f\u305f\u3057\u3067\u3059"; // わたしです
        else if (kind == 3)
          input += std::u16string_view(u"a line of ASCII,\tbe it text or markup\n")
                       .substr(engine() % 8, engine() % 40);
        else
          input += randomWord(engine, 3);
      }
      SCOPED_TRACE(hex(toUtf8(input)));
      const std::u16string expected = convertedUtf8(dictionary.get(), input);
      EXPECT_EQ(convertedUtf16(dictionary.get(), input), expected);
      EXPECT_EQ(matchesReplaced(dictionary.get(), input), expected);
      // Too little room: the length is still the whole one, and the units written its start.
      const std::size_t room = expected.empty() ? 0 : engine() % expected.size();
      std::u16string out(room, u'\0');
      EXPECT_EQ(namari_convert_utf16_with(dictionary.get(), unitsOf(input), input.size(),
                                          reinterpret_cast<namari_utf16 *>(out.data()), room),
                expected.size());
      EXPECT_EQ(out, expected.substr(0, room));
    }
  }
}

TEST(Utf16DictionaryTest, WorkedExamples) {
  const DictionaryPtr dictionary(namari_dictionary_new(NAMARI_UTF8, NAMARI_DICTIONARY_BUILTIN),
                                 namari_dictionary_free);
  const std::string pairs = "\xF0\x9F\x98\x80\tsmile\n猫\tねこ\n猫です\t\n";
  ASSERT_EQ(namari_dictionary_load(dictionary.get(), pairs.data(), pairs.size(), nullptr), 3u);
  const struct {
    std::u16string_view input;
    std::u16string_view expected;
  } cases[] = {
      {u"\U0001F600!", u"smile!"},
      {u"\xD83D!\xDE00", u"\xD83D!\xDE00"},   // the halves apart are lone surrogates
      {u"猫です。わたしです", u"。うちじゃ"}, // own pairs win, built-in ones still apply
      {u"猫\r\nです", u"ねこ\r\nじゃ"},       // a line end stops a phrase
      {u"猫\xD800です", u"ねこ\xD800じゃ"},   // so does a lone surrogate
      {u"", u""},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(hex(toUtf8(row.input)));
    EXPECT_EQ(convertedUtf16(dictionary.get(), row.input), row.expected);
  }
  // The built-in dictionary itself.
  EXPECT_EQ(convertedUtf16(namari_builtin(NAMARI_UTF8), u"わたしです\U0001F600"),
            u"うちじゃ\U0001F600");
}

TEST(Utf16DictionaryTest, RefusesWhatTheInterfaceRules) {
  const DictionaryPtr cp932(namari_dictionary_new(NAMARI_CP932, 0), namari_dictionary_free);
  const namari_utf16 text[] = {0x3042};
  namari_utf16 out[4];
  namari_match_utf16 match{};
  const struct {
    const char *name;
    std::size_t result;
  } sizes[] = {
      {"code page 932", namari_convert_utf16_with(cp932.get(), text, 1, out, 4)},
      {"no dictionary", namari_convert_utf16_with(nullptr, text, 1, out, 4)},
      {"no text", namari_convert_utf16_with(namari_builtin(NAMARI_UTF8), nullptr, 1, out, 4)},
      {"no room", namari_convert_utf16_with(namari_builtin(NAMARI_UTF8), text, 1, nullptr, 4)},
      {"size of code page 932", namari_max_converted_size_utf16_with(cp932.get(), 1)},
  };
  for (const auto &row : sizes) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.result, NAMARI_ERROR);
  }
  errno = 0;
  EXPECT_EQ(namari_next_match_utf16_with(namari_builtin(NAMARI_UTF8), text, 1, 2, &match), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(namari_next_match_utf16_with(cp932.get(), text, 1, 0, &match), -1);
  errno = 0;
  EXPECT_EQ(namari_max_converted_size_utf16_with(namari_builtin(NAMARI_UTF8), SIZE_MAX),
            NAMARI_ERROR);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(namari_convert_utf16_with(namari_builtin(NAMARI_UTF8), nullptr, 0, nullptr, 0), 0u);
}

} // namespace
} // namespace namari
