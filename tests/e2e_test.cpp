// The real program as a child process: byte inputs in, and its standard output bytes, standard
// error and exit status checked, through pipes, files, devices and a terminal.
#include "converter.h"
#include "namari_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace namari {
namespace {

using namespace std::string_literals;

std::string repeated(const std::string &piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i)
    text += piece;
  return text;
}

/// The converter's output for \p line, given all the room it could need: the oracle for lines
/// far past the line buffers' starting sizes.
std::string converted(const std::string &line) {
  std::string out(maxConvertedSize(line.size()), '\0');
  out.resize(convertLine(line.c_str(), out.data(), out.size()));
  return out;
}

// わたしは、それでいいです。 and its conversion うちは、ほいてええちや。
const std::string kWatashi =
    "\x82\xed\x82\xbd\x82\xb5\x82\xcd\x81\x41\x82\xbb\x82\xea\x82\xc5\x82\xa2\x82\xa2\x82\xc5\x82"
    "\xb7\x81\x42";
const std::string kUchi =
    "\x82\xa4\x82\xbf\x82\xcd\x81\x41\x82\xd9\x82\xa2\x82\xc4\x82\xa6\x82\xa6\x82\xbf\x82\xe2\x81"
    "\x42";
// ください。 and くれなはらんろかなし。
const std::string kKudasai = "\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
const std::string kKurenahai =
    "\x82\xad\x82\xea\x82\xc8\x82\xcd\x82\xe7\x82\xf1\x82\xeb\x82\xa9\x82\xc8\x82\xb5\x81\x42";
// ったし, whose replacement ったことじゃしするし is the longest growth in the dictionary
const std::string kTtashi = "\x82\xc1\x82\xbd\x82\xb5";

// 900000 bytes of short lines: far more output than one block
const std::string kManyLines = repeated("abcdefgh\n", 100000);

struct FilterCase {
  const char *name;
  std::string input;
  std::string output;
};

std::vector<FilterCase> filterCases() {
  const std::string longTtashi = repeated(kTtashi, 16667); // 100002 bytes
  const std::string longPlain(100000, 'a');
  return {
      {"Empty", "", ""},
      {"OneLine", "abc\n", "abc\r\n"},
      {"CrLfNotDoubled", "ab\r\ncd\r\n", "ab\r\ncd\r\n"},
      {"LastLineWithoutLf", "ab\ncd", "ab\r\ncd\r\n"},
      {"CrInsideLineDropped", "a\rb\n", "ab\r\n"},
      {"CrDoesNotEndLines", "a\rb\r", "ab\r\n"},
      {"CrAfterLastLf", "ab\n\r", "ab\r\n"},
      {"EmptyLines", "\n\n", "\r\n\r\n"},
      {"MarkInsideLine",
       "ab\x1a"
       "cd\nef\n",
       "ab\r\n"},
      {"MarkAfterLf",
       "ab\n\x1a"
       "cd",
       "ab\r\n"},
      {"MarkFirst",
       "\x1a"
       "ab\n",
       ""},
      {"NulEndsConversionNotLine", "a\0b\nc\n"s, "a\r\nc\r\n"},
      {"FfDoesNotEndInput", "a\xff\nb\n", "a\xff\r\nb\r\n"},
      {"LineOf8191Bytes", std::string(8191, 'a') + "\n", std::string(8191, 'a') + "\r\n"},
      {"ConvertsPhrases", kWatashi + "\r\n" + kKudasai + "\n",
       kUchi + "\r\n" + kKurenahai + "\r\n"},
      {"MarkAfterShiftJis", kWatashi + "\x1a" + kKudasai, kUchi + "\r\n"},
      // それはわたく: the line ends inside わたくし, so namari keeps わたく, たく and all
      {"PartialKeyAtLineEndKept", "\x82\xbb\x82\xea\x82\xcd\x82\xed\x82\xbd\x82\xad\r\n",
       "\x82\xbb\x82\xea\x82\xcd\x82\xed\x82\xbd\x82\xad\r\n"},
      {"LinesFarPastTheLimits",
       longTtashi + "\n" + kWatashi + "\n" + longPlain + "\n" + longTtashi + kWatashi,
       converted(longTtashi) + "\r\n" + kUchi + "\r\n" + longPlain + "\r\n" +
           converted(longTtashi + kWatashi) + "\r\n"},
  };
}

TEST(EndToEndTest, FiltersThroughPipesAndFiles) {
  const std::pair<const char *, RunSetup> setups[] = {
      {"pipe to pipe", {InputFrom::kPipe, OutputTo::kPipe}},
      {"file to file", {InputFrom::kFile, OutputTo::kFile}},
  };
  for (const FilterCase &row : filterCases()) {
    for (const auto &[setupName, setup] : setups) {
      SCOPED_TRACE(testing::Message() << row.name << ", " << setupName);
      const RunResult run = runNamari(row.input, setup);
      EXPECT_EQ(run.output, row.output);
      EXPECT_EQ(run.error, "");
      EXPECT_EQ(run.status, "exit 0");
    }
  }
}

const std::string kMessageStart = "namari: ";

/// The one line on standard error that reports \p what failed with \p error.
std::string message(const char *what, int error) {
  return kMessageStart + what + ": " + std::strerror(error) + "\n";
}

/// Checks standard error against \p expected. Under an emulator the C runtime there words an
/// error its own way and ends the line with CR LF, so only the words before the error's, and that
/// there is one line, are checked.
void expectMessage(const std::string &error, const std::string &expected) {
  const std::size_t errorWords = expected.find(": ", kMessageStart.size());
  if (!runsUnderEmulator() || errorWords == std::string::npos) {
    EXPECT_EQ(error, expected);
    return;
  }
  EXPECT_EQ(error.substr(0, errorWords + 2), expected.substr(0, errorWords + 2));
  EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
}

struct FailureCase {
  const char *name;
  std::string input;
  RunSetup setup;
  std::string output;
  std::string error;
  std::string status;
};

void expectOutcomes(std::span<const FailureCase> cases) {
  for (const FailureCase &row : cases) {
    SCOPED_TRACE(row.name);
    const RunResult run = runNamari(row.input, row.setup);
    EXPECT_EQ(run.output, row.output);
    expectMessage(run.error, row.error);
    EXPECT_EQ(run.status, row.status);
  }
}

TEST(EndToEndTest, ReportsEachFailureInOneLine) {
  const FailureCase cases[] = {
      {"FullDevice",
       "ab\n",
       {InputFrom::kPipe, OutputTo::kFullDevice},
       "",
       message("write error", ENOSPC),
       "exit 1"},
      {"ClosedOutput",
       "ab\n",
       {InputFrom::kPipe, OutputTo::kClosed},
       "",
       message("write error", EBADF),
       "exit 1"},
      {"ClosedOutputNothingToWrite",
       "\x1a"
       "ab\n",
       {InputFrom::kPipe, OutputTo::kClosed},
       "",
       "",
       "exit 0"},
      {"InputIsDirectory",
       "",
       {InputFrom::kDirectory, OutputTo::kPipe},
       "",
       message("read error", EISDIR),
       "exit 1"},
  };
  expectOutcomes(cases);
}

TEST(EndToEndTest, EndsLikeAnyFilterWhenItsReaderGoes) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the emulator does not pass SIGPIPE on as the host does";
  const FailureCase cases[] = {
      {"DefaultSigpipe",
       kManyLines,
       {InputFrom::kFile, OutputTo::kVanishedReader},
       "",
       "",
       "signal " + std::to_string(SIGPIPE)},
      {"SigpipeIgnored",
       kManyLines,
       {InputFrom::kFile, OutputTo::kVanishedReader, true},
       "",
       message("write error", EPIPE),
       "exit 1"},
  };
  expectOutcomes(cases);
}

TEST(EndToEndTest, ReportsALineTooLongForMemory) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the emulator needs more address space than the limit leaves";
  if (sanitized())
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address space limit";
  // The 24 MiB line cannot be held in 64 MiB; the line before it still goes out.
  const FailureCase cases[] = {
      {"LineOf24MiB",
       "ab\n" + std::string(24 << 20, 'a') + "\ncd\n",
       {InputFrom::kFile, OutputTo::kPipe, false, 64 << 20},
       "ab\r\n",
       message("line too long", ENOMEM),
       "exit 1"},
  };
  expectOutcomes(cases);
}

TEST(EndToEndTest, StopsReadingAtTheFirstFailedWrite) {
  const RunResult run = runNamari(kManyLines, {InputFrom::kFile, OutputTo::kFullDevice});
  expectMessage(run.error, message("write error", ENOSPC));
  EXPECT_EQ(run.status, "exit 1");
  // The first block of output fails; a program that went on would read the whole input.
  EXPECT_GT(run.inputRead, 0);
  EXPECT_LT(run.inputRead, 4096);
}

TEST(EndToEndTest, ShowsEachLineOnATerminalBeforeTheNextIsRead) {
  if (runsUnderEmulator())
    GTEST_SKIP() << "the emulator stands between the program and the terminal";
  // Each line is typed only once the one before it has shown; the last ends with Ctrl-Z Enter,
  // which ends the run although the keyboard stays open.
  const std::pair<std::string, std::string> typed[] = {
      {"ab\r\n", "ab\r\n"},   {kWatashi + "\r\n", kUchi + "\r\n"},
      {"c\rd\n", "cd\r\n"},   {"\n", "\r\n"},
      {"ef\x1a\n", "ef\r\n"},
  };
  const TerminalSession session = runAtTerminal({}, typed, false);
  ASSERT_EQ(session.shown.size(), std::size(typed));
  for (std::size_t i = 0; i < std::size(typed); ++i)
    EXPECT_EQ(session.shown[i], typed[i].second)
        << "after typing " << typed[i].first.size() << " bytes";
  EXPECT_TRUE(session.ended) << "still running after Ctrl-Z";
  EXPECT_EQ(session.afterwards, "");
  EXPECT_EQ(session.status, "exit 0");
  EXPECT_EQ(session.error, "");
}

} // namespace
} // namespace namari
