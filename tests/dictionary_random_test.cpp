// Random dictionaries and random texts, in both encodings: every way the C interface converts (a
// whole text with any capacity, a stream fed in any pieces with any room, the matches) must give
// what the reference gives, and the dictionary must list exactly the pairs the reference holds.
//
// The alphabets are small, so that phrases overlap, nest, share starts and meet line ends often;
// they hold ASCII (phrases may begin with it), characters of several widths, and, in the texts
// only, the bytes that form no character and the line ends.
#include "dictionary_reference.h"
#include "library_drivers.h"
#include "random_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

using DictionaryPtr = std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)>;

struct Alphabet {
  std::vector<std::string_view> phrase; // characters that phrases are made of
  std::vector<std::string_view> text;   // and what else a text holds
};

const Alphabet &alphabetOf(namari_encoding encoding) {
  static const Alphabet utf8{
      {"a", "b", "あ", "い", "う", "です", "😀", "é"},
      {"\n", "\r\n", "\r", std::string_view("\0", 1), "\xff", "\xe3\x81", "\t", " "}};
  // あ い う, a b, ｱ (0xB1, one byte), ア (0x83 0x41, whose second byte is ASCII A)
  static const Alphabet cp932{
      {"a", "b", "\x82\xa0", "\x82\xa2", "\x82\xa4", "\xb1", "\x83\x41", "A"},
      {"\n", "\r\n", "\r", std::string_view("\0", 1), "\x82", "\xff", "\t"}};
  return encoding == NAMARI_UTF8 ? utf8 : cp932;
}

std::string randomRun(Engine &engine, const std::vector<std::string_view> &characters,
                      std::size_t maxLength, std::size_t minLength = 0) {
  std::string run;
  const std::size_t length =
      std::uniform_int_distribution<std::size_t>(minLength, maxLength)(engine);
  for (std::size_t i = 0; i < length; ++i)
    run += characters[std::uniform_int_distribution<std::size_t>(0, characters.size() - 1)(engine)];
  return run;
}

std::string randomText(Engine &engine, namari_encoding encoding, std::size_t maxPieces) {
  const Alphabet &alphabet = alphabetOf(encoding);
  std::string text;
  const std::size_t pieces = std::uniform_int_distribution<std::size_t>(0, maxPieces)(engine);
  for (std::size_t i = 0; i < pieces; ++i)
    text += std::bernoulli_distribution(0.85)(engine) ? randomRun(engine, alphabet.phrase, 3, 1)
                                                      : randomRun(engine, alphabet.text, 1, 1);
  return text;
}

/// A random dictionary, made as a caller would: with or without the built-in pairs, then pairs
/// added one by one and dictionary texts loaded, phrases often given more than once. \p reference
/// gets the same pairs.
DictionaryPtr randomDictionary(Engine &engine, namari_encoding encoding,
                               ReferencePairs &reference) {
  const bool builtin = std::bernoulli_distribution(0.3)(engine);
  DictionaryPtr dictionary(namari_dictionary_new(encoding, builtin ? NAMARI_DICTIONARY_BUILTIN : 0),
                           namari_dictionary_free);
  reference = builtin ? builtinReferencePairs(encoding) : ReferencePairs{};
  const Alphabet &alphabet = alphabetOf(encoding);
  std::vector<std::string> phrases;
  // Mostly a few pairs; now and then hundreds, whose runs of keys are long enough to be bisected.
  const std::size_t count = std::bernoulli_distribution(0.2)(engine)
                                ? std::uniform_int_distribution<std::size_t>(100, 400)(engine)
                                : std::uniform_int_distribution<std::size_t>(0, 24)(engine);
  for (std::size_t i = 0; i < count; ++i) {
    // Now and then a phrase that was given before, or one with the built-in pairs' first character.
    if (!phrases.empty() && std::bernoulli_distribution(0.2)(engine))
      phrases.push_back(
          phrases[std::uniform_int_distribution<std::size_t>(0, phrases.size() - 1)(engine)]);
    else
      phrases.push_back(randomRun(engine, alphabet.phrase, 4, 1));
  }
  std::string loaded; // pairs waiting to go in as one dictionary text
  const auto flush = [&] {
    namari_load_error error{};
    EXPECT_NE(namari_dictionary_load(dictionary.get(), loaded.data(), loaded.size(), &error),
              NAMARI_ERROR)
        << error.line << ": " << (error.reason != nullptr ? error.reason : "");
    loaded.clear();
  };
  for (const std::string &phrase : phrases) {
    // Replacements may be empty, and may hold TABs and spaces (not in a dictionary text's phrase).
    std::vector<std::string_view> replacementCharacters = alphabet.phrase;
    replacementCharacters.push_back("\t");
    replacementCharacters.push_back(" ");
    std::string replacement = randomRun(engine, replacementCharacters, 4);
    if (std::bernoulli_distribution(0.1)(engine))
      replacement = phrase; // keeps the phrase as it is, and what it holds
    reference[phrase] = replacement;
    if (std::bernoulli_distribution(0.5)(engine)) {
      if (!loaded.empty())
        flush();
      EXPECT_EQ(namari_dictionary_add(dictionary.get(), phrase.data(), phrase.size(),
                                      replacement.data(), replacement.size()),
                0);
    } else {
      if (std::bernoulli_distribution(0.2)(engine))
        loaded += "# a comment\n\n";
      loaded +=
          phrase + "\t" + replacement + (std::bernoulli_distribution(0.5)(engine) ? "\r\n" : "\n");
    }
  }
  if (!loaded.empty())
    flush();
  return dictionary;
}

class DictionaryRandomTest : public testing::TestWithParam<namari_encoding> {};

TEST_P(DictionaryRandomTest, ConvertsLikeTheReferenceEveryWay) {
  const namari_encoding encoding = GetParam();
  Engine engine(20261214u + static_cast<unsigned>(encoding));
  for (int round = 0; round < 300; ++round) {
    ReferencePairs reference;
    const DictionaryPtr dictionary = randomDictionary(engine, encoding, reference);
    ASSERT_NE(dictionary, nullptr);

    // The listing: exactly the reference's pairs.
    ASSERT_EQ(namari_phrase_count_with(dictionary.get()), reference.size());
    ReferencePairs listed;
    namari_phrase phrase{};
    for (std::size_t i = 0; namari_phrase_at_with(dictionary.get(), i, &phrase) == 0; ++i)
      listed[std::string(phrase.from, phrase.from_length)] =
          std::string(phrase.to, phrase.to_length);
    ASSERT_EQ(listed, reference);

    for (int textRound = 0; textRound < 10; ++textRound) {
      const std::string text = randomText(engine, encoding, 40);
      const std::string expected = referenceConvertText(encoding, reference, text);
      SCOPED_TRACE(testing::Message() << "text " << hex(text));

      const LibraryRun whole = convertWhole(dictionary.get(), text);
      ASSERT_EQ(whole.problem, "");
      ASSERT_EQ(hex(whole.output), hex(expected));

      const std::size_t capacity =
          std::uniform_int_distribution<std::size_t>(0, expected.size() + 1)(engine);
      const LibraryRun within = convertWithin(dictionary.get(), text, capacity);
      ASSERT_EQ(within.problem, "");
      ASSERT_EQ(within.length, expected.size());
      ASSERT_EQ(hex(within.output), hex(expected.substr(0, capacity)));

      const LibraryRun pieces = convertInPieces(
          dictionary.get(), text,
          [&] { return std::uniform_int_distribution<std::size_t>(0, 9)(engine); },
          [&] { return std::uniform_int_distribution<std::size_t>(0, 16)(engine); });
      ASSERT_EQ(pieces.problem, "");
      ASSERT_EQ(hex(pieces.output), hex(expected));

      const LibraryRun matches = applyMatches(dictionary.get(), text);
      ASSERT_EQ(matches.problem, "");
      ASSERT_EQ(hex(matches.output), hex(expected));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothEncodings, DictionaryRandomTest,
                         testing::Values(NAMARI_UTF8, NAMARI_CP932),
                         [](const testing::TestParamInfo<namari_encoding> &param) {
                           return std::string(param.param == NAMARI_UTF8 ? "Utf8" : "Cp932");
                         });

} // namespace
} // namespace namari
