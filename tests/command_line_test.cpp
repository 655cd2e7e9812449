// The command line read as getopt_long reads it: abbreviations, arguments in either place, and the
// first wrong argument in getopt's words.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace namari {
namespace {

// Names that share beginnings, so that abbreviations can be ambiguous.
constexpr OptionSpec kOptions[] = {
    {"dictionary", 'd', true}, {"dry-run", '\0', false},   {"list", 'l', false},
    {"list-all", '\0', false}, {"no-builtin", 'n', false},
};

/// The command line in one line: each option with its argument, the operands, and the error.
std::string shown(const CommandLine &line) {
  std::string text;
  for (const GivenOption &given : line.options) {
    text += std::string(kOptions[given.option].name);
    if (kOptions[given.option].takesArgument)
      text += "=" + given.argument;
    text += " ";
  }
  for (const std::string &operand : line.operands)
    text += "[" + operand + "] ";
  if (!line.error.empty())
    text += "! " + line.error;
  return text;
}

struct LineCase {
  std::vector<std::string> arguments;
  std::string read;
};

TEST(CommandLineTest, ReadsOptionsAsGetoptLongDoes) {
  const LineCase cases[] = {
      {{"--dictionary=F", "--dictionary", "G"}, "dictionary=F dictionary=G "},
      {{"--dict=F", "--di", "G", "--no-b"}, "dictionary=F dictionary=G no-builtin "},
      {{"--dictionary="}, "dictionary= "},
      {{"--dictionary=a=b"}, "dictionary=a=b "},
      {{"--list", "--list-", "--dr"}, "list list-all dry-run "},
      {{"-nl", "-dF", "-nd", "G", "-d", "-n"},
       "no-builtin list dictionary=F no-builtin "
       "dictionary=G dictionary=-n "},
      {{"a", "-", "-l", "b", "--", "-n", "--list"}, "list [a] [-] [b] [-n] [--list] "},
      {{"-n", "--d"},
       "no-builtin ! option '--d' is ambiguous; possibilities: '--dictionary' '--dry-run'"},
      {{"--lis=x"}, "! option '--lis=x' is ambiguous; possibilities: '--list' '--list-all'"},
      {{"--bogus", "-n"}, "! unrecognized option '--bogus'"},
      {{"--no-builtin=yes"}, "! option '--no-builtin' doesn't allow an argument"},
      {{"--no=yes"}, "! option '--no-builtin' doesn't allow an argument"},
      {{"a", "--dict"}, "[a] ! option '--dictionary' requires an argument"},
      {{"-nlx", "-n"}, "no-builtin list ! unrecognized option '-x'"},
      {{"-nd"}, "no-builtin ! option requires an argument -- 'd'"},
  };
  for (const LineCase &row : cases) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    EXPECT_EQ(shown(readCommandLine(kOptions, row.arguments)), row.read);
  }
}

} // namespace
} // namespace namari
