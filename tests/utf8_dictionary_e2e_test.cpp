// namari-utf8 with dictionaries of its own as a child process: -d, -n and -l, the file format as
// the program reads it, and a dictionary that cannot be loaded.
#include "namari_process.h"
#include "utf8_e2e_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace namari {
namespace {

using namespace std::string_literals;

/// Files for -d, and a few inputs, in the directory that each run has as its working directory.
const std::map<std::string, std::string> kFiles = {
    {"add.tsv", "# our own phrases\nありがとう\tおおきに\n"},
    {"override.tsv", "です\tだべ\n"},
    {"protect.tsv", "わたしは\tわたしは\n"},
    {"delete.tsv", "です\t\n"},
    {"a.tsv", "です\tA\n"},
    {"b.tsv", "です\tB\n"},
    {"twice.tsv", "です\tA\nです\tB\n"},
    {"longer.tsv", "わたしたち\tうちら\n"},
    {"ascii.tsv", "OK\tええよ\nC++\tシープラ\n"},
    {"bom.tsv", "\xEF\xBB\xBFです\tBOM\n"},
    {"crlf.tsv", "です\tX\r\nわたし\tY\r\n"},
    {"comments.tsv", "# です\tZ\n\n\r\n#\nです\tW"}, // the last line has no LF
    {"spaces.tsv", "です\t a\tb \n"},
    {"empty.tsv", ""},
    {"方言.tsv", "です\tぞな\n"},
    {"-d", "です\n"},
    {"input.txt", "です\n"},
    // wrong ones
    {"no-tab.tsv", "# fine\nです\tA\nbad\n"},
    {"empty-phrase.tsv", "\tA\n"},
    {"cr-phrase.tsv", "で\rす\tA\n"},
    {"nul-phrase.tsv", "で\0す\tA\n"s},
    {"cut-phrase.tsv", "\xe3\x81\tA\n"},
    {"bad-replacement.tsv", "です\t\xff\n"},
    {"surrogate.tsv", "です\t\xed\xa0\x80\n"},
    {"counted.tsv", "\xEF\xBB\xBF# c\r\n\r\n\nです\tA\r\nbad\r\n"},
    {"壊れた.tsv", "です\n"},
    {"d", InputFiles::kDirectory},
};

// One run that must succeed. No field holds an error or a status, because the loop expects an
// empty error text and exit 0 for these rows.
struct DictionaryCase {
  const char *name;
  // File names here are relative, and they resolve because the run's working directory is the one
  // filled from kFiles.
  std::vector<std::string> arguments;
  // Empty where the text comes from a FILE operand instead of standard input.
  std::string input;
  std::string output;
};

// Each row is a process of its own, so no pair carries over from one row to the next and rows can
// be added or moved freely.
TEST(Utf8DictionaryEndToEndTest, AddsThePairsOfEachFileInOrder) {
  // Must outlive the loop: its destructor removes the directory in which the runs find their
  // dictionaries.
  const InputFiles files(kFiles);
  // In the protect.tsv row わたしは is longer than the built-in わたし, so it wins at the first place and
  // is replaced by itself. After the comma only わたし and です fit, which gives うち and じゃ. With
  // longer.tsv, わたした before a line end is not yet わたしたち, so わたし is converted and た stays. The
  // crlf.tsv row shows that the CR before a dictionary's LF is no part of the replacement, while
  // the CR LF of the input is kept. After -- the second -d is an operand, the file of that name.
  const DictionaryCase cases[] = {
      {"a phrase added", {"-d", "add.tsv"}, "ありがとう、わたし\n", "おおきに、うち\n"},
      {"a built-in pair overridden", {"-d", "override.tsv"}, "わたしです\n", "うちだべ\n"},
      {"X TAB X keeps X and the phrases inside it",
       {"-d", "protect.tsv"},
       "わたしは、わたしです\n",
       "わたしは、うちじゃ\n"},
      {"an empty replacement deletes", {"-d", "delete.tsv"}, "わたしです\n", "うち\n"},
      {"a later file wins", {"-d", "a.tsv", "-d", "b.tsv"}, "です\n", "B\n"},
      {"files in the order given", {"-d", "b.tsv", "-d", "a.tsv"}, "です\n", "A\n"},
      {"a later line wins", {"-d", "twice.tsv"}, "です\n", "B\n"},
      {"the longest phrase, added or built in",
       {"-d", "longer.tsv"},
       "わたしたち、わたし\n",
       "うちら、うち\n"},
      {"the end of a line stops a phrase",
       {"-d", "longer.tsv"},
       "わたした\r\nわたしたち\nわたした",
       "うちた\r\nうちら\nうちた"},
      {"phrases that begin with ASCII",
       {"-d", "ascii.tsv"},
       "OK. It is OK, C++です\n",
       "ええよ. It is ええよ, シープラじゃ\n"},
      {"-n: no pairs", {"-n"}, "わたしです\n", "わたしです\n"},
      {"-n: the file's pairs alone",
       {"-n", "-d", "add.tsv"},
       "ありがとう、わたし\n",
       "おおきに、わたし\n"},
      {"a file with no pairs", {"-d", "empty.tsv"}, "わたし\n", "うち\n"},
      {"a byte order mark skipped", {"-d", "bom.tsv"}, "です\n", "BOM\n"},
      {"CR LF line ends", {"-d", "crlf.tsv"}, "わたしです\r\n", "YX\r\n"},
      {"comments and empty lines skipped", {"-d", "comments.tsv"}, "# です\n", "# W\n"},
      {"a replacement keeps spaces and TABs", {"-d", "spaces.tsv"}, "です\n", " a\tb \n"},
      {"a file named in Japanese", {"-d", "方言.tsv"}, "です\n", "ぞな\n"},
      {"--dictionary=FILE", {"--dictionary=a.tsv"}, "です\n", "A\n"},
      {"--dictionary FILE", {"--dictionary", "a.tsv"}, "です\n", "A\n"},
      {"-dFILE", {"-da.tsv"}, "です\n", "A\n"},
      {"-nd FILE", {"-nd", "add.tsv"}, "ありがとう、わたし\n", "おおきに、わたし\n"},
      {"--no-builtin",
       {"--no-builtin", "--dictionary=add.tsv"},
       "ありがとう、わたし\n",
       "おおきに、わたし\n"},
      {"abbreviated long options",
       {"--no-b", "--dict=add.tsv", "--d", "a.tsv"},
       "ありがとう、です\n",
       "おおきに、A\n"},
      {"-- ends the options", {"-d", "a.tsv", "--", "-d"}, "", "A\n"},
      {"options after operands", {"input.txt", "-d", "a.tsv"}, "", "A\n"},
  };
  for (const DictionaryCase &row : cases) {
    SCOPED_TRACE(row.name);
    const RunResult run = runUtf8(row.input, row.arguments, {}, files.path());
    EXPECT_EQ(run.output, row.output);
    // An exact comparison, so a mere warning about a dictionary fails the row as well.
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.status, "exit 0");
  }
}

// One run that must fail. Output and status have no fields, since every row expects no output and
// exit 2.
struct FailureCase {
  const char *name;
  std::vector<std::string> arguments;
  std::string error;
};

// Nothing is read from the inputs and nothing written when a dictionary cannot be loaded: the
// message names the file, and the line when one is wrong.
TEST(Utf8DictionaryEndToEndTest, ReportsADictionaryThatCannotBeLoaded) {
  const InputFiles files(kFiles);
  // Shared by the -d and -nd rows: in a cluster the message names just the letter whose argument
  // is missing.
  const std::string optionMissing =
      kMessageStart + "option requires an argument -- 'd'" + kWrongOption;
  const FailureCase cases[] = {
      {"no TAB",
       {"-d", "no-tab.tsv"},
       kMessageStart + "no-tab.tsv:3: no TAB between the phrase and the replacement\n"},
      {"an empty phrase",
       {"-d", "empty-phrase.tsv"},
       kMessageStart + "empty-phrase.tsv:1: the phrase is empty\n"},
      {"a CR in the phrase",
       {"-d", "cr-phrase.tsv"},
       kMessageStart + "cr-phrase.tsv:1: the phrase holds a CR\n"},
      {"a NUL in the phrase",
       {"-d", "nul-phrase.tsv"},
       kMessageStart + "nul-phrase.tsv:1: the phrase holds a NUL byte\n"},
      {"a cut character in the phrase",
       {"-d", "cut-phrase.tsv"},
       kMessageStart + "cut-phrase.tsv:1: the phrase is not well-formed UTF-8\n"},
      {"an ill-formed replacement",
       {"-d", "bad-replacement.tsv"},
       kMessageStart + "bad-replacement.tsv:1: the replacement is not well-formed UTF-8\n"},
      {"a surrogate in the replacement",
       {"-d", "surrogate.tsv"},
       kMessageStart + "surrogate.tsv:1: the replacement is not well-formed UTF-8\n"},
      {"every line counted: BOM, comment, CR LF, empty",
       {"-d", "counted.tsv"},
       kMessageStart + "counted.tsv:5: no TAB between the phrase and the replacement\n"},
      {"a file named in Japanese",
       {"-d", "壊れた.tsv"},
       kMessageStart + "壊れた.tsv:1: no TAB between the phrase and the replacement\n"},
      {"the second file wrong",
       {"-d", "a.tsv", "-d", "no-tab.tsv", "input.txt"},
       kMessageStart + "no-tab.tsv:3: no TAB between the phrase and the replacement\n"},
      {"with --list",
       {"-l", "-n", "-d", "empty-phrase.tsv"},
       kMessageStart + "empty-phrase.tsv:1: the phrase is empty\n"},
      {"before an input that is missing",
       {"-d", "empty-phrase.tsv", "nothere"},
       kMessageStart + "empty-phrase.tsv:1: the phrase is empty\n"},
      {"a missing file", {"-d", "nothere.tsv"}, message("nothere.tsv", ENOENT)},
      {"a directory", {"-n", "--dictionary=d"}, message("d", EISDIR)},
      {"-d without a file", {"-d"}, optionMissing},
      {"-nd without a file", {"-nd"}, optionMissing},
      {"--dictionary without a file",
       {"--dictionary"},
       kMessageStart + "option '--dictionary' requires an argument" + kWrongOption},
      {"--dict= with an empty name",
       {"--dict=", "a.tsv"},
       kMessageStart + "option '--dictionary' needs a file name" + kWrongOption},
      {"-d with an empty name",
       {"-d", "", "a.tsv"},
       kMessageStart + "option '--dictionary' needs a file name" + kWrongOption},
      {"an unknown option among known ones",
       {"-nlx"},
       kMessageStart + "unrecognized option '-x'" + kWrongOption},
  };
  for (const FailureCase &row : cases) {
    SCOPED_TRACE(row.name);
    // Standard input has text waiting in every row, so the check of inputRead below means that the
    // program left it alone, not that there was nothing to read.
    const RunResult run =
        runUtf8("です\n", row.arguments, {InputFrom::kFile, OutputTo::kPipe}, files.path());
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error, row.error);
    // A dictionary that fails to load ends with 2, as wrong usage does. An input that cannot be
    // read gives 1, so the row with the missing input also shows which of the two is looked at
    // first.
    EXPECT_EQ(run.status, "exit 2");
    EXPECT_EQ(run.inputRead, 0) << "the input was read";
  }
}

/// The lines of \p text, each without its LF.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  // The body moves the position on. An LF at the very end adds no empty line: "a\n" gives one
  // line, "a\nb" gives two and an empty text none.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lf = text.find('\n', at);
    // Without a further LF the count is npos - at, still at least as large as the rest of the
    // text, and substr cuts it to what is there.
    lines.push_back(text.substr(at, lf - at));
    // The case of no LF must be kept apart: npos + 1 wraps to 0, and the loop would start over
    // without end.
    at = lf == std::string::npos ? text.size() : lf + 1;
  }
  return lines;
}

// The built-in pairs in the file format, one a line by code point, which is the byte order of
// UTF-8. A listing that cannot be written is reported as output is.
TEST(Utf8DictionaryEndToEndTest, ListsTheBuiltInPairs) {
  const RunResult run = runUtf8("", {"--list"});
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, "exit 0");
  const std::vector<std::string> lines = linesOf(run.output);
  // The number of built-in pairs. It changes with the built-in table, and so does the count of the
  // merged listing in the next test.
  EXPECT_EQ(lines.size(), 147u);
  EXPECT_EQ(run.output.back(), '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // The first TAB ends the phrase; later ones belong to the replacement.
    const std::size_t tab = lines[i].find('\t');
    // Fatal, because the position is used below to cut out the phrase.
    ASSERT_NE(tab, std::string::npos);
    ASSERT_GT(tab, 0u);
    if (i > 0) {
      // Strictly less, so a phrase listed twice fails too. std::string compares its chars as
      // unsigned bytes, which puts UTF-8 text in code point order.
      EXPECT_LT(lines[i - 1].substr(0, lines[i - 1].find('\t')), lines[i].substr(0, tab));
    }
  }
  // The LF in front ties the phrase to the start of a line, so a longer phrase that ends in です
  // would not do.
  EXPECT_NE(run.output.find("\nです\tじゃ\n"), std::string::npos);

  const RunResult full = runUtf8("", {"-l"}, {InputFrom::kPipe, OutputTo::kFullDevice});
  if (runsUnderEmulator()) // wine words some errors its own way
    EXPECT_EQ(full.error.rfind(kMessageStart, 0), 0u) << full.error;
  else
    EXPECT_EQ(full.error, message("write error", ENOSPC));
  // A listing that cannot be written gives 1, not the 2 of a dictionary that cannot be loaded.
  EXPECT_EQ(full.status, "exit 1");
}

// What -l writes, loaded back with -n -d, is the same dictionary: the same listing, and the same
// conversion. Pairs that the format could lose on the way are kept: a first phrase that begins with
// a byte order mark, and a replacement that ends in CR.
TEST(Utf8DictionaryEndToEndTest, ListsWhatLoadsBackAsTheSameDictionary) {
  std::map<std::string, std::string> withOdd = kFiles;
  // The first byte order mark is skipped as the file's own and the second begins the phrase. Of
  // the two CRs before the LF one belongs to the line end, so the replacement is z and a CR. The
  // lines are already in byte order, EF before F0, which lets the last check compare the listing
  // with this very text.
  withOdd["odd.tsv"] = "\xEF\xBB\xBF\xEF\xBB\xBFx\ty\n😀\tz\r\r\n";
  const InputFiles files(withOdd);
  // Holds something for each dictionary: phrases that the added files change, both odd phrases, a
  // CR LF, and at the end わたした, where a longer phrase could still begin.
  const std::string text = "ありがとう、わたしはそれでいいです。OK\r\n\xEF\xBB\xBFx😀わたした";
  // The built-in pairs alone, files merged over them, a file's pairs alone, and no pairs at all.
  const std::vector<std::string> dictionaries[] = {
      {},
      {"-d", "override.tsv", "-d", "delete.tsv", "-d", "add.tsv", "-d", "spaces.tsv"},
      {"-n", "-d", "odd.tsv"},
      {"-n"},
  };
  for (const std::vector<std::string> &arguments : dictionaries) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    // A copy, since the conversion below runs with the same arguments but without -l.
    std::vector<std::string> listArguments = arguments;
    listArguments.emplace_back("-l");
    const RunResult listing = runUtf8("", listArguments, {}, files.path());
    // Fatal, as the comparisons below mean nothing if the listing itself failed.
    ASSERT_EQ(listing.status, "exit 0");
    ASSERT_EQ(listing.error, "");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next run opens it. It replaces the listing of the previous turn.
    std::ofstream(files.path() + "/listing.tsv", std::ios::binary) << listing.output;
    // -n is essential: with the built-in pairs loaded as well, one missing from the listing would
    // go unnoticed.
    const RunResult again = runUtf8("", {"-n", "-d", "listing.tsv", "-l"}, {}, files.path());
    EXPECT_EQ(again.output, listing.output);
    EXPECT_EQ(runUtf8(text, {"-n", "-d", "listing.tsv"}, {}, files.path()).output,
              runUtf8(text, arguments, {}, files.path()).output);
  }
  const RunResult merged = runUtf8(
      "", {"-d", "override.tsv", "-d", "delete.tsv", "-d", "add.tsv", "-l"}, {}, files.path());
  // The 147 built-in pairs and ありがとう. です is overridden and then deleted, but it stays one entry,
  // listed with an empty replacement.
  EXPECT_EQ(linesOf(merged.output).size(), 148u);
  EXPECT_NE(merged.output.find("\nです\t\n"), std::string::npos) << "the deletion";
  EXPECT_NE(merged.output.find("\nありがとう\tおおきに\n"), std::string::npos);
  EXPECT_EQ(runUtf8("", {"-n", "-d", "odd.tsv", "-l"}, {}, files.path()).output,
            "\xEF\xBB\xBF\xEF\xBB\xBFx\ty\n😀\tz\r\r\n");
}

// A replacement far longer than its phrase does not make the output buffer grow with it: a
// dictionary that makes 100,000 bytes of one converts within an address space of 64 MiB.
TEST(Utf8DictionaryEndToEndTest, ConvertsInBoundedMemoryWhateverTheReplacementsLength) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the emulator needs more address space than the limit leaves";
  if (sanitized())
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address space limit";
  // Each x with its LF, 2 bytes, becomes 100,001 bytes. A buffer sized for the worst case would
  // need about 100 MB for a read of 1,000 bytes, more than the limit of 64 MiB.
  const std::string replacement(100000, 'y');
  const InputFiles files({{"long.tsv", "x\t" + replacement + "\n"}});
  std::string input;
  std::string output;
  for (int i = 0; i < 100; ++i) {
    input += "x\n";
    output += replacement + "\n";
  }
  const RunResult run = runUtf8(input, {"-d", "long.tsv"},
                                {InputFrom::kFile, OutputTo::kFile, false, 64 << 20}, files.path());
  EXPECT_EQ(run.status, "exit 0");
  EXPECT_EQ(run.error, "");
  // Not EXPECT_EQ, which would print both texts of some 10 MB when they differ.
  EXPECT_TRUE(run.output == output) << "the output differs";
}

// Looks for each string anywhere in the help, so the layout around them may change but not the
// spelling, nor the pairing of short and long names.
TEST(Utf8DictionaryEndToEndTest, HelpNamesTheDictionaryOptions) {
  const RunResult help = runUtf8("", {"--help"});
  for (const char *option : {"-d, --dictionary=FILE", "-n, --no-builtin", "-l, --list", "--matches",
                             "--stats", "--check", "namari-dictionary(5)"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

} // namespace
} // namespace namari
