// namari-utf8 --matches and --stats as a child process: where each phrase was replaced, and how
// many times each pair was, against the dictionary reference on random dictionaries and texts.
#include "dictionary_reference.h"
#include "namari_process.h"
#include "random_test_support.h"
#include "utf8_e2e_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

using namespace std::string_literals;

/// The line that --matches and --stats end a pair with: a replacement that ends in CR gets CR LF,
/// so that the line loads back as the same pair.
std::string pairLine(const std::string &phrase, const std::string &replacement) {
  return phrase + "\t" + replacement + (replacement.ends_with('\r') ? "\r\n" : "\n");
}

/// What --matches writes for \p text, the input named \p name.
std::string matchLines(const std::string &name, const ReferencePairs &pairs,
                       const std::string &text) {
  std::string lines;
  for (const ReferenceMatch &match : referenceMatches(NAMARI_UTF8, pairs, text))
    lines += name + ":" + std::to_string(match.line) + ":" + std::to_string(match.column) + ": " +
             pairLine(match.phrase, match.replacement);
  return lines;
}

/// What --stats writes for \p texts.
std::string statsLines(const ReferencePairs &pairs, const std::vector<std::string> &texts) {
  std::map<std::string, std::size_t> counts;
  for (const std::string &text : texts)
    for (const ReferenceMatch &match : referenceMatches(NAMARI_UTF8, pairs, text))
      ++counts[match.phrase];
  std::string lines;
  for (const auto &[phrase, replacement] : pairs)
    lines += std::to_string(counts[phrase]) + "\t" + pairLine(phrase, replacement);
  return lines;
}

/// Characters of phrases (the built-in pairs' among them), and what else texts hold.
const std::vector<std::string_view> kPhraseCharacters = {"a",    "b",      "あ", "い",
                                                         "です", "わたし", "😀",  "é"};
const std::vector<std::string_view> kTextCharacters = {
    "\n", "\r\n", "\r", "\xff", "\xe3\x81", "\t", " ", std::string_view("\0", 1)};

std::string randomText(Engine &engine) {
  std::string text;
  for (std::size_t pieces = below(engine, 60); pieces > 0; --pieces)
    text += below(engine, 5) > 0 ? randomString(engine, kPhraseCharacters, 1 + below(engine, 3))
                                 : randomString(engine, kTextCharacters, 1);
  return text;
}

// Two files and standard input between them, with their line ends, ill-formed bytes and phrases
// at line ends, under dictionaries with and without the built-in pairs whose replacements may be
// empty, hold TABs or end in CR.
TEST(Utf8MatchesEndToEndTest, MatchesAndStatsAgreeWithTheReference) {
  Engine engine(20261214u);
  for (int round = 0; round < 24; ++round) {
    const bool builtin = below(engine, 3) == 0;
    ReferencePairs pairs = builtin ? builtinReferencePairs(NAMARI_UTF8) : ReferencePairs{};
    std::string dictionary;
    for (std::size_t count = below(engine, 20); count > 0; --count) {
      const std::string phrase = randomString(engine, kPhraseCharacters, 1 + below(engine, 3));
      std::string replacement = randomString(engine, kPhraseCharacters, below(engine, 3));
      if (below(engine, 6) == 0)
        replacement += below(engine, 2) == 0 ? "\tx" : "\r";
      pairs[phrase] = replacement;
      // A reader drops the CR of a CR LF line end: a replacement's own CR stands before one.
      const bool crlf = below(engine, 2) == 0 || replacement.ends_with('\r');
      dictionary += phrase + "\t" + replacement + (crlf ? "\r\n" : "\n");
    }
    const std::vector<std::string> texts = {randomText(engine), randomText(engine),
                                            randomText(engine)};
    const InputFiles files({{"dictionary.tsv", dictionary}, {"one", texts[0]}, {"two", texts[2]}});
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::vector<std::string> arguments = {"-d", "dictionary.tsv", "one", "-", "two"};
    if (!builtin)
      arguments.emplace_back("-n");

    arguments.emplace_back("--matches");
    const RunResult matches = runUtf8(texts[1], arguments, {}, files.path());
    EXPECT_EQ(matches.error, "");
    EXPECT_EQ(matches.status, "exit 0");
    EXPECT_EQ(hex(matches.output), hex(matchLines("one", pairs, texts[0]) +
                                       matchLines("(standard input)", pairs, texts[1]) +
                                       matchLines("two", pairs, texts[2])));

    arguments.back() = "--stats";
    const RunResult stats = runUtf8(texts[1], arguments, {}, files.path());
    EXPECT_EQ(stats.error, "");
    EXPECT_EQ(stats.status, "exit 0");
    EXPECT_EQ(stats.output, statsLines(pairs, texts));
  }
}

struct ReportCase {
  const char *name;
  std::vector<std::string> arguments;
  std::string output;
  std::string error;
  std::string status;
};

// Names as given, standard input named as grep names it, columns in characters, and the inputs
// that cannot be read: reported, the others still counted, and exit status 1.
TEST(Utf8MatchesEndToEndTest, NamesEachPlaceAsEditorsReadIt) {
  const InputFiles files({{"a", "わたしは\r\nいいです。\n"},
                          {"b", "😀\xff\xe3\x81です"},
                          {"own.tsv", "# mine\nです\tです\n"},
                          {"d", InputFiles::kDirectory}});
  const std::string builtinStats =
      runUtf8("", {"--stats", "-"}, {}, files.path()).output; // every pair at 0
  const ReportCase cases[] = {
      {"files, then standard input",
       {"--matches", "./a", "b"},
       "./a:1:1: わたし\tうち\n./a:2:1: いいです。\tええちや。\n"
       "b:1:5: です\tじゃ\n",
       "",
       "exit 0"},
      {"standard input without operands",
       {"--mat"},
       "(standard input):1:3: です\tじゃ\n",
       "",
       "exit 0"},
      {"a protective pair fires as itself",
       {"--matches", "-d", "own.tsv", "-"},
       "(standard input):1:3: です\tです\n",
       "",
       "exit 0"},
      {"inputs that cannot be read",
       {"--matches", "nothere", "-", "d"},
       "(standard input):1:3: です\tじゃ\n",
       message("nothere", ENOENT) + message("d", EISDIR),
       "exit 1"},
      {"no pairs", {"--stats", "-n"}, "", "", "exit 0"},
      {"counted over all inputs, the missing one left out",
       {"--stats", "-n", "-d", "own.tsv", "a", "-", "nothere", "b", "-"},
       "3\tです\tです\n",
       message("nothere", ENOENT),
       "exit 1"},
  };
  for (const ReportCase &row : cases) {
    SCOPED_TRACE(row.name);
    const RunResult run = runUtf8("ABです", row.arguments, {}, files.path());
    EXPECT_EQ(run.output, row.output);
    EXPECT_EQ(run.error, row.error);
    EXPECT_EQ(run.status, row.status);
  }
  EXPECT_NE(builtinStats.find("\n0\tです\tじゃ\n"), std::string::npos) << builtinStats;
}

// Output that cannot be written is reported as the conversion's is, and ends the run.
TEST(Utf8MatchesEndToEndTest, ReportsAWriteError) {
  for (const char *option : {"--matches", "--stats"}) {
    SCOPED_TRACE(option);
    const RunResult run = runUtf8("です\n", {option}, {InputFrom::kPipe, OutputTo::kFullDevice});
    if (runsUnderEmulator()) // wine words some errors its own way
      EXPECT_EQ(run.error.rfind(kMessageStart, 0), 0u) << run.error;
    else
      EXPECT_EQ(run.error, message("write error", ENOSPC));
    EXPECT_EQ(run.status, "exit 1");
  }
}

// A line is never held whole: the phrase at the end of one of 96 MiB is found in an address space
// of 64 MiB, at its column.
TEST(Utf8MatchesEndToEndTest, FindsPhrasesInALineLargerThanItsMemory) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the emulator needs more address space than the limit leaves";
  if (sanitized())
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address space limit";
  std::string line;
  line.reserve((96 << 20) + 8);
  while (line.size() < (96u << 20))
    line += "ああああああああ"; // あ begins keys but goes on with none
  const std::size_t characters = line.size() / 3;
  line += "です\n";
  const RunResult run =
      runUtf8(line, {"--matches"}, {InputFrom::kFile, OutputTo::kFile, false, 64 << 20});
  EXPECT_EQ(run.status, "exit 0");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.output, "(standard input):1:" + std::to_string(characters + 1) + ": です\tじゃ\n");
}

} // namespace
} // namespace namari
