// The replaced phrases of texts fed in pieces of any sizes, with any search step, against the
// dictionary reference: the same phrases at the same lines and columns, as if each line were
// searched whole.
#include "dictionary_reference.h"
#include "match_scanner.h"
#include "random_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

std::vector<ReferenceMatch> &collected(void *context) {
  return *static_cast<std::vector<ReferenceMatch> *>(context);
}

void collect(void *context, const FoundMatch &match) {
  collected(context).push_back(
      {match.line, match.column, std::string(match.phrase), std::string(match.replacement)});
}

/// Characters of phrases, and what else texts hold: line ends, a lone CR, ill-formed bytes.
const std::vector<std::string_view> kPhraseCharacters = {"a", "b", "あ", "い", "😀", "é"};
const std::vector<std::string_view> kTextCharacters = {
    "a",  "b",    "あ", "い",   "😀",        "é",
    "\n", "\r\n", "\r", "\xff", "\xe3\x81", std::string_view("\0", 1)};

TEST(MatchScannerTest, FindsWhatTheReferenceFindsInPiecesOfAnySize) {
  Engine engine(20261214u);
  for (int round = 0; round < 200; ++round) {
    ReferencePairs pairs;
    std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)> dictionary(
        namari_dictionary_new(NAMARI_UTF8, 0), namari_dictionary_free);
    const std::size_t count = 1 + below(engine, 12);
    for (std::size_t i = 0; i < count; ++i) {
      // Now and then a phrase far longer than the search step.
      const std::string phrase = randomString(engine, kPhraseCharacters,
                                              below(engine, 8) == 0 ? 12 : 1 + below(engine, 3));
      const std::string replacement = randomString(engine, kPhraseCharacters, below(engine, 3));
      pairs[phrase] = replacement;
      ASSERT_EQ(namari_dictionary_add(dictionary.get(), phrase.data(), phrase.size(),
                                      replacement.data(), replacement.size()),
                0);
    }
    const std::size_t steps[] = {0, 1, 3, 16, MatchScanner::kSearchStep};
    const std::size_t step = steps[below(engine, std::size(steps))];
    std::vector<ReferenceMatch> found;
    MatchScanner scanner(dictionary.get(), collect, &found, true, step);
    // Two inputs, one after the other: lines count again from 1 in the second.
    for (int input = 0; input < 2; ++input) {
      std::string text = randomString(engine, kTextCharacters, below(engine, 200));
      // Often a long line, searched many times before it ends.
      if (below(engine, 2) == 0)
        text += randomString(engine, kPhraseCharacters, 300 + below(engine, 300));
      SCOPED_TRACE(testing::Message() << "step " << step << ", text " << hex(text));
      found.clear();
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t piece = std::min(text.size() - at, 1 + below(engine, 40));
        scanner.feed(text.data() + at, piece);
        at += piece;
      }
      scanner.end();
      const std::vector<ReferenceMatch> expected = referenceMatches(NAMARI_UTF8, pairs, text);
      ASSERT_EQ(found.size(), expected.size());
      for (std::size_t i = 0; i < found.size(); ++i) {
        ASSERT_EQ(found[i], expected[i])
            << "match " << i << ": " << found[i].line << ":" << found[i].column << " "
            << hex(found[i].phrase) << " against " << expected[i].line << ":" << expected[i].column
            << " " << hex(expected[i].phrase);
      }
    }
  }
}

TEST(MatchScannerTest, CountsCharactersAsTheConversionTakesThem) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", 0},
      {"abc", 3},
      {"わたし", 3},
      {"😀é", 2},
      {"\xff\xe3\x81", 3},         // each byte of an ill-formed sequence
      {"\xed\xa0\x80", 3},         // a surrogate is no character
      {"\xf4\x90\x80\x80", 4},     // nor a value past U+10FFFF
      {"\xe0\x80\xaf", 3},         // nor an overlong form
      {"\xe3\x81\x82\xe3\x81", 3}, // a whole character, then a cut one
  };
  for (const auto &[text, count] : cases)
    EXPECT_EQ(countCharacters(text), count) << hex(text);
}

} // namespace
} // namespace namari
