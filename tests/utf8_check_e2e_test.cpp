// namari-utf8 --check as a child process, and the wrong lines it reports when a dictionary cannot
// be loaded: every finding, in line order, with the file's name, and exit status 2 for an error.
#include "namari_process.h"
#include "utf8_e2e_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace namari {
namespace {

using namespace std::string_literals;

/// \p text, which holds only characters of the Basic Multilingual Plane, in UTF-16: little-endian
/// unless \p bigEndian, after a byte order mark when \p mark.
std::string utf16(std::u16string_view text, bool bigEndian, bool mark) {
  std::string bytes;
  const auto put = [&](char16_t unit) {
    // で (U+3067) splits into 0x30 and 0x67. The split uses shifts and masks, so the result does
    // not depend on the byte order of the machine running the test.
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    // The braces build a string of exactly two bytes, so a zero byte is kept: 'A' (U+0041) becomes
    // 41 00 in little-endian order and 00 41 in big-endian order.
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  // The mark goes through the same lambda as the text and so takes the chosen byte order: FF FE or
  // FE FF. It has to come first, ahead of any character.
  if (mark)
    put(u'\uFEFF');
  for (const char16_t unit : text)
    put(unit);
  return bytes;
}

/// \p count lines that loading refuses, each "bad" without a TAB, after one good line.
std::string wrongLines(int count) {
  std::string text = "です\tA\n";
  for (int i = 0; i < count; ++i)
    text += "bad\n";
  return text;
}

/// The messages about lines \p first to \p last of \p file having no TAB.
std::string noTabMessages(const std::string &file, int first, int last) {
  std::string messages;
  // Both ends are included: 2 and 21 give 20 messages. The result is empty when first is greater
  // than last.
  for (int line = first; line <= last; ++line)
    messages += kMessageStart + file + ":" + std::to_string(line) +
                ": no TAB between the phrase and the replacement\n";
  return messages;
}

const std::map<std::string, std::string> kFiles = {
    {"good.tsv", "# fine\nです\tA\r\n"},
    {"warned.tsv", "です \tA\nい\t B\nう\tC\u3000\nです\tD\nえ\tE\tF\nです\tG\n"},
    {"wrong.tsv", "bad\nです \tA\n\tB\r\nで\rす\tC\nい\t\xff\n"},
    {"empty.tsv", ""},
    {"comments.tsv", "# nothing yet\n\n"},
    {"utf16le-mark.tsv", utf16(u"です\tA", false, true)},
    {"utf16be-mark.tsv", utf16(u"です\tA", true, true)},
    {"utf16le.tsv", utf16(u"です\tA\nい\tB", false, false)},
    {"utf16be.tsv", utf16(u"です\tA\n", true, false)},
    {"sjis.tsv", "\x82\xa0\t\x82\xa2\r\n\x82\xa4\t\x82\xa6\r\n"},
    {"20.tsv", wrongLines(20)},
    {"21.tsv", wrongLines(21)},
    {"35.tsv", wrongLines(35)},
    {"d", InputFiles::kDirectory},
};

struct CheckCase {
  const char *name;
  std::vector<std::string> arguments;
  // The whole expected error output, compared exactly, so an extra, missing or reordered message
  // fails the case.
  std::string error;
  // The expected end of the process as text, such as "exit 0" or "exit 2".
  std::string status;
};

/// Runs each case in the directory of \p files, on an input that must not be read.
void runCases(std::span<const CheckCase> cases, const InputFiles &files) {
  for (const CheckCase &row : cases) {
    SCOPED_TRACE(row.name);
    // The input です is a phrase of good.tsv, so a run that went on to convert it would write
    // something. The arguments name files without a directory, and the messages are expected to
    // repeat those names as given.
    const RunResult run =
        runUtf8("です\n", row.arguments, {InputFrom::kFile, OutputTo::kPipe}, files.path());
    // These checks do not stop at the first mismatch, so one failing run shows its output,
    // messages and status together.
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error, row.error);
    EXPECT_EQ(run.status, row.status);
    // Empty output alone would not show this, since a run could read the input and then fail
    // before writing.
    EXPECT_EQ(run.inputRead, 0) << "the input was read";
  }
}

// Every finding of every file, errors and warnings; nothing is read and nothing written.
TEST(Utf8CheckEndToEndTest, ReportsEveryFindingOfEachFile) {
  const InputFiles files(kFiles);
  const std::string kUtf16 = "the file looks like UTF-16; save it as UTF-8\n";
  // It starts with the colon so that it can follow either "file:line" or, for a finding about a
  // whole file such as "the text holds no pair", the file name alone.
  const std::string kWarning = ": warning: ";
  const CheckCase cases[] = {
      {"a good file", {"--check", "-d", "good.tsv"}, "", "exit 0"},
      {"warnings only",
       {"--check", "-d", "warned.tsv"},
       kMessageStart + "warned.tsv:1" + kWarning +
           "a space before the TAB belongs to the phrase\n" + kMessageStart + "warned.tsv:2" +
           kWarning + "a space after the TAB belongs to the replacement\n" + kMessageStart +
           "warned.tsv:3" + kWarning +
           "an ideographic space at the end of the line belongs to the replacement\n" +
           kMessageStart + "warned.tsv:5" + kWarning + "a second TAB belongs to the replacement\n" +
           kMessageStart + "warned.tsv:6" + kWarning +
           "the phrase was given on line 4 too; this line wins\n",
       "exit 0"},
      {"errors among warnings",
       {"--check", "-d", "wrong.tsv"},
       kMessageStart + "wrong.tsv:1: no TAB between the phrase and the replacement\n" +
           kMessageStart + "wrong.tsv:2" + kWarning +
           "a space before the TAB belongs to the phrase\n" + kMessageStart +
           "wrong.tsv:3: the phrase is empty\n" + kMessageStart +
           "wrong.tsv:4: the phrase holds a CR\n" + kMessageStart +
           "wrong.tsv:5: the replacement is not well-formed UTF-8\n",
       "exit 2"},
      {"a file with no pair",
       {"--check", "-d", "empty.tsv", "-d", "comments.tsv"},
       kMessageStart + "empty.tsv" + kWarning + "the text holds no pair\n" + kMessageStart +
           "comments.tsv" + kWarning + "the text holds no pair\n",
       "exit 0"},
      {"UTF-16LE with a byte order mark",
       {"--check", "-d", "utf16le-mark.tsv"},
       kMessageStart + "utf16le-mark.tsv:1: " + kUtf16,
       "exit 2"},
      {"UTF-16BE with a byte order mark",
       {"--check", "-d", "utf16be-mark.tsv"},
       kMessageStart + "utf16be-mark.tsv:1: " + kUtf16,
       "exit 2"},
      {"UTF-16LE without a mark, whose first line reads as a pair",
       {"--check", "-d", "utf16le.tsv"},
       kMessageStart + "utf16le.tsv:2: " + kUtf16,
       "exit 2"},
      {"UTF-16BE without a mark",
       {"--check", "-d", "utf16be.tsv"},
       kMessageStart + "utf16be.tsv:1: " + kUtf16,
       "exit 2"},
      {"Shift_JIS",
       {"--check", "-d", "sjis.tsv"},
       kMessageStart + "sjis.tsv:1: the file looks like Shift_JIS; save it as UTF-8\n" +
           kMessageStart + "sjis.tsv:2: the phrase is not well-formed UTF-8\n",
       "exit 2"},
      {"every wrong line, with no limit",
       {"--check", "-d", "35.tsv"},
       noTabMessages("35.tsv", 2, 36),
       "exit 2"},
      {"files that cannot be read, and the others still checked",
       {"--check", "-d", "nothere", "-d", "d", "-d", "good.tsv", "-d", "empty.tsv"},
       message("nothere", ENOENT) + message("d", EISDIR) + kMessageStart + "empty.tsv" + kWarning +
           "the text holds no pair\n",
       "exit 2"},
      {"-n changes nothing", {"--che", "-n", "-d", "good.tsv"}, "", "exit 0"},
      {"without -d",
       {"--check"},
       kMessageStart + "option '--check' needs a dictionary to check: -d FILE" + kWrongOption,
       "exit 2"},
      {"with an operand",
       {"--check", "-d", "good.tsv", "-"},
       kMessageStart + "extra operand '-': '--check' reads no FILE" + kWrongOption,
       "exit 2"},
      {"with --stats",
       {"--check", "-d", "good.tsv", "--stats"},
       kMessageStart + "options '--check' and '--stats' cannot be used together" + kWrongOption,
       "exit 2"},
  };
  runCases(cases, files);
}

// A dictionary that cannot be loaded: its wrong lines, the first 20 and then how many more;
// nothing is read or written.
TEST(Utf8CheckEndToEndTest, ReportsTheWrongLinesOfADictionaryThatCannotBeLoaded) {
  const InputFiles files(kFiles);
  const CheckCase cases[] = {
      {"every wrong line, warnings left out",
       {"-d", "wrong.tsv"},
       kMessageStart + "wrong.tsv:1: no TAB between the phrase and the replacement\n" +
           kMessageStart + "wrong.tsv:3: the phrase is empty\n" + kMessageStart +
           "wrong.tsv:4: the phrase holds a CR\n" + kMessageStart +
           "wrong.tsv:5: the replacement is not well-formed UTF-8\n",
       "exit 2"},
      {"20 wrong lines", {"-d", "20.tsv"}, noTabMessages("20.tsv", 2, 21), "exit 2"},
      {"21 wrong lines",
       {"-d", "21.tsv"},
       noTabMessages("21.tsv", 2, 21) + kMessageStart + "21.tsv: 1 more error\n",
       "exit 2"},
      {"35 wrong lines, with --matches",
       {"--matches", "-d", "good.tsv", "-d", "35.tsv", "-d", "wrong.tsv"},
       noTabMessages("35.tsv", 2, 21) + kMessageStart + "35.tsv: 15 more errors\n",
       "exit 2"},
      {"UTF-16",
       {"-n", "-d", "utf16le.tsv"},
       kMessageStart + "utf16le.tsv:2: the file looks like UTF-16; save it as UTF-8\n",
       "exit 2"},
      {"Shift_JIS",
       {"-d", "sjis.tsv", "--stats"},
       kMessageStart + "sjis.tsv:1: the file looks like Shift_JIS; save it as UTF-8\n" +
           kMessageStart + "sjis.tsv:2: the phrase is not well-formed UTF-8\n",
       "exit 2"},
  };
  // The shared checks for empty output and unread input show here that dictionaries are loaded
  // before the input is touched.
  runCases(cases, files);
}

} // namespace
} // namespace namari
