// namari-utf8 as a child process: its operands, options and messages, its line ends, and its
// behaviour on pipes, files, devices and a terminal.
#include "converter.h"
#include "namari_process.h"
#include "utf8_e2e_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace namari {
namespace {

using namespace std::string_literals;

// The expected text for inputs too long to write out, taken from the library directly, so that the
// program is compared with a conversion of the whole line in one call.
std::string converted(const std::string &text) {
  std::string out(maxUtf8ConvertedSize(text.size()), '\0');
  // The buffer starts at the upper bound for this input and shrinks to the bytes written. The
  // arguments are evaluated before resize changes the string, so the call sees the full size.
  out.resize(convertUtf8(text.data(), text.size(), true, out.data(), out.size()).written);
  return out;
}

// Status and error text have no fields: each row must end with exit 0 and report nothing.
struct FilterCase {
  const char *name;
  std::string input;
  std::string output;
};

// Standard input to standard output, through pipes and through files.
TEST(Utf8EndToEndTest, ConvertsTextAndPassesEveryOtherByte) {
  // Each turn adds nine characters of 3 bytes and one of 4, so 31 bytes and 1,550,000 in all.
  const std::string longLine = [] {
    std::string text;
    for (int i = 0; i < 50000; ++i)
      text += "ったしは、わたくし😀";
    return text;
  }();
  // In the row where a line end stops a phrase, わたくし lacks its し, so わ stays and たく becomes とう.
  // The same text after the line end must give the same result without any line end behind it. The
  // NUL row needs the s suffix on both literals, or the strings would end at the NUL.
  const FilterCase cases[] = {
      {"empty", "", ""},
      {"sentence", "わたしは、それでいいです。\n", "うちは、ほいてええちや。\n"},
      {"line ends as they came", "です\r\nです\nです", "じゃ\r\nじゃ\nじゃ"},
      {"empty lines", "\n\r\n\n", "\n\r\n\n"},
      {"a line end stops a phrase", "それはわたく\r\nわたく", "それはわとう\r\nわとう"},
      {"lone CR", "で\rす\r", "で\rす\r"},
      {"0x1A is text", "です\x1aです\n\x1a", "じゃ\x1aじゃ\n\x1a"},
      {"NUL is text", "あほ\0ばか\n"s, "ばかたれ\0ばかたれ\n"s},
      {"what code page 932 cannot hold", "\ufeffわた😀し𠮷です", "\ufeffわた😀し𠮷じゃ"},
      {"ill-formed bytes", "\xff\xe3\x81\n\xed\xa0\x80です\xc0",
       "\xff\xe3\x81\n\xed\xa0\x80じゃ\xc0"},
      {"a line of 1.5 MB", longLine + "\n" + longLine,
       converted(longLine) + "\n" + converted(longLine)},
  };
  const std::pair<const char *, RunSetup> setups[] = {
      {"pipe to pipe", {InputFrom::kPipe, OutputTo::kPipe}},
      {"file to file", {InputFrom::kFile, OutputTo::kFile}},
  };
  for (const FilterCase &row : cases) {
    for (const auto &[setupName, setup] : setups) {
      SCOPED_TRACE(testing::Message() << row.name << ", " << setupName);
      const RunResult run = runUtf8(row.input, {}, setup);
      EXPECT_EQ(run.output, row.output);
      EXPECT_EQ(run.error, "");
      EXPECT_EQ(run.status, "exit 0");
    }
  }
}

// Output and error can both be filled: a file that fails does not stop the ones after it.
struct OperandCase {
  const char *name;
  std::vector<std::string> arguments;
  std::string output;
  std::string error;
  std::string status;
};

// FILE operands, - for standard input, the options and what is reported, in a directory that holds
// the files a, b, c, -x, ファイル.txt and the directory d.
TEST(Utf8EndToEndTest, TakesOperandsAndOptionsAsCatDoes) {
  // The file b ends in で and c begins with す, so a phrase formed across the two would show as じゃ.
  // The name -x looks like an option and can be reached after --.
  const InputFiles files({{"a", "わたしは\n"},
                          {"b", "で"},
                          {"c", "す\r\n"},
                          {"-x", "です"},
                          {"ファイル.txt", "それでいいです。"},
                          {"d", InputFiles::kDirectory}});
  // Given to every row, so rows that name only files also show that standard input is not mixed
  // in.
  const std::string input = "きみ\n";
  const std::string version = "namari-utf8 " NAMARI_VERSION "\n";
  // Taken from the program itself, so the row with --he checks just the abbreviation; the next
  // test looks at the text.
  const std::string help = runUtf8("", {"--help"}).output;
  // Exit 1 means that an input failed while the others were converted, and exit 2 that the
  // arguments were wrong and nothing was converted, even for a file named before the bad option.
  // --he comes before --bogus and wins. Giving --list twice is no conflict, so the message is
  // about --list and --matches, the latter spelled out although --mat was typed. Of two extra
  // operands the first is named.
  const OperandCase cases[] = {
      {"standard input without operands", {}, "あんた\n", "", "exit 0"},
      {"files in turn", {"a", "c"}, "うちは\nす\r\n", "", "exit 0"},
      {"phrases never span files", {"b", "c"}, "です\r\n", "", "exit 0"},
      {"- is standard input", {"a", "-", "a"}, "うちは\nあんた\nうちは\n", "", "exit 0"},
      {"-- ends the options", {"--", "-x", "-"}, "じゃあんた\n", "", "exit 0"},
      {"a name in Japanese", {"ファイル.txt"}, "ほいてええちや。", "", "exit 0"},
      {"a missing file",
       {"a", "nothere", "a"},
       "うちは\nうちは\n",
       message("nothere", ENOENT),
       "exit 1"},
      {"a directory", {"d", "a"}, "うちは\n", message("d", EISDIR), "exit 1"},
      {"--version", {"--version"}, version, "", "exit 0"},
      {"a wrong option converts nothing",
       {"a", "--bogus", "a"},
       "",
       kMessageStart + "unrecognized option '--bogus'" + kWrongOption,
       "exit 2"},
      {"-h is no option",
       {"-h"},
       "",
       kMessageStart + "unrecognized option '-h'" + kWrongOption,
       "exit 2"},
      {"options after -- are names", {"--", "--help"}, "", message("--help", ENOENT), "exit 1"},
      {"--help abbreviated", {"--he", "--bogus"}, help, "", "exit 0"},
      {"an option that takes no argument given one",
       {"--list=a"},
       "",
       kMessageStart + "option '--list' doesn't allow an argument" + kWrongOption,
       "exit 2"},
      {"operands with --list",
       {"-n", "--list", "a", "-"},
       "",
       kMessageStart + "extra operand 'a': '--list' reads no FILE" + kWrongOption,
       "exit 2"},
      {"two tasks at once",
       {"a", "-l", "--list", "--mat"},
       "",
       kMessageStart + "options '--list' and '--matches' cannot be used together" + kWrongOption,
       "exit 2"},
      {"--stats and --matches",
       {"--stats", "--matches", "a"},
       "",
       kMessageStart + "options '--stats' and '--matches' cannot be used together" + kWrongOption,
       "exit 2"},
  };
  for (const OperandCase &row : cases) {
    SCOPED_TRACE(row.name);
    const RunResult run = runUtf8(input, row.arguments, {}, files.path());
    EXPECT_EQ(run.output, row.output);
    EXPECT_EQ(run.error, row.error);
    EXPECT_EQ(run.status, row.status);
  }
}

// The usage text, and its example holds: the command it shows prints what it says.
TEST(Utf8EndToEndTest, HelpShowsUsageAndATrueExample) {
  // The operand names no file, yet the error text must be empty: with --help operands are not
  // opened.
  const RunResult help = runUtf8("", {"--help", "nothere"});
  EXPECT_EQ(help.status, "exit 0");
  EXPECT_EQ(help.error, "");
  // rfind from position 0 can match only at the start, so this asks whether the help begins with
  // the usage line.
  EXPECT_EQ(help.output.rfind("Usage: namari-utf8 [OPTION]... [FILE]...\n", 0), 0u) << help.output;
  const std::string command = "  $ echo '";
  const std::size_t echo = help.output.find(command);
  // Fatal, as the positions below are counted from this one.
  ASSERT_NE(echo, std::string::npos) << help.output;
  const std::size_t quoted = echo + command.size();
  // The text between the quotes of the echo command.
  const std::string typed = help.output.substr(quoted, help.output.find('\'', quoted) - quoted);
  // The next line, indented by two spaces, with its line end.
  const std::size_t shownStart = help.output.find('\n', quoted) + 3;
  const std::string shown =
      help.output.substr(shownStart, help.output.find('\n', shownStart) + 1 - shownStart);
  // echo ends its output with an LF, so one is added to the input, and the line shown is compared
  // with its own LF.
  EXPECT_EQ(runUtf8(typed + "\n").output, shown);
}

// One run with an unusual input or output, on the same short text in every row.
struct FailureCase {
  const char *name;
  RunSetup setup;
  std::string output;
  std::string error;
  std::string status;
};

TEST(Utf8EndToEndTest, ReportsEachFailureInOneLine) {
  // A failed write is reported as a write error, whereas an input that fails is reported by its
  // name, which for standard input is "-".
  const FailureCase cases[] = {
      {"full device",
       {InputFrom::kPipe, OutputTo::kFullDevice},
       "",
       message("write error", ENOSPC),
       "exit 1"},
      {"closed output",
       {InputFrom::kPipe, OutputTo::kClosed},
       "",
       message("write error", EBADF),
       "exit 1"},
      {"a directory as standard input",
       {InputFrom::kDirectory, OutputTo::kPipe},
       "",
       message("-", EISDIR),
       "exit 1"},
  };
  for (const FailureCase &row : cases) {
    SCOPED_TRACE(row.name);
    const RunResult run = runUtf8("です\n", {}, row.setup);
    EXPECT_EQ(run.output, row.output);
    if (runsUnderEmulator()) // wine words some errors its own way
      EXPECT_EQ(run.error.rfind(kMessageStart, 0), 0u) << run.error;
    else
      EXPECT_EQ(run.error, row.error);
    // Compared exactly even under the emulator, where only the start of the message is checked.
    EXPECT_EQ(run.status, row.status);
  }
}

// With its reader gone the program is ended by SIGPIPE without a word. With the signal ignored,
// the write fails with EPIPE instead and is reported like other write errors.
TEST(Utf8EndToEndTest, EndsLikeAnyFilterWhenItsReaderGoes) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the emulator does not pass SIGPIPE on as the host does";
  // 40 bytes a line, 4,000,000 in all, so that there is still much to write once the reader has
  // gone.
  std::string many;
  for (int i = 0; i < 100000; ++i)
    many += "わたしは、それでいいです。\n";
  const RunResult quiet = runUtf8(many, {}, {InputFrom::kFile, OutputTo::kVanishedReader});
  EXPECT_EQ(quiet.error, "");
  EXPECT_EQ(quiet.status, "signal " + std::to_string(SIGPIPE));
  const RunResult ignored = runUtf8(many, {}, {InputFrom::kFile, OutputTo::kVanishedReader, true});
  EXPECT_EQ(ignored.error, message("write error", EPIPE));
  EXPECT_EQ(ignored.status, "exit 1");
}

// A line is never held whole: one of 96 MiB converts in an address space of 64 MiB.
TEST(Utf8EndToEndTest, ConvertsALineLargerThanItsMemory) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the emulator needs more address space than the limit leaves";
  if (sanitized())
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address space limit";
  std::string line;
  // Reserved at once, so the string does not reallocate as it grows. Each turn adds 24 bytes,
  // which divide 96 MiB evenly, so the line ends at exactly this size.
  line.reserve(96 << 20);
  while (line.size() < (96u << 20))
    line += "ああああああああ"; // あ begins keys but goes on with none
  const RunResult run = runUtf8(line, {}, {InputFrom::kFile, OutputTo::kFile, false, 64 << 20});
  EXPECT_EQ(run.status, "exit 0");
  EXPECT_EQ(run.error, "");
  // Not EXPECT_EQ, which would print two texts of 96 MiB when they differ.
  EXPECT_TRUE(run.output == line) << "the output differs from the line";
}

TEST(Utf8EndToEndTest, ShowsEachLineOnATerminalBeforeTheNextIsRead) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the emulator stands between the program and the terminal";
  // What is typed and what must appear for it. An empty line has to come back at once too, and
  // 0x1A is text here, not the end of the input.
  const std::pair<std::string, std::string> typed[] = {
      {"です\n", "じゃ\n"},
      {"わたしは\r\n", "うちは\r\n"},
      {"\n", "\n"},
      {"それで\x1a\n", "ほいて\x1a\n"},
  };
  const TerminalSession session = runAtTerminal({Program::kNamariUtf8, {}, {}}, typed, true);
  // Fatal, because the loop indexes shown by the lines typed.
  ASSERT_EQ(session.shown.size(), std::size(typed));
  for (std::size_t i = 0; i < std::size(typed); ++i)
    EXPECT_EQ(session.shown[i], typed[i].second) << "after typing line " << i;
  EXPECT_TRUE(session.ended) << "still running after its input ended";
  // Nothing may come after the last line's own output, so no text was held back until the input
  // ended.
  EXPECT_EQ(session.afterwards, "");
  EXPECT_EQ(session.status, "exit 0");
  EXPECT_EQ(session.error, "");
}

} // namespace
} // namespace namari
