/*
 * Turns the command line into either a filled Utf8Options or an exit status that ends the run.
 * readCommandLine splits the arguments by the kOptions table; readOptions then goes through the
 * given options in order, answers --help and --version on the spot and collects the rest. Checks
 * that need the whole line, such as whether the task takes operands, wait until after that loop.
 * No file is opened here: dictionaries and inputs are passed on as names.
 */
#include "utf8_options.h"

#include "command_line.h"
#include "utf8_program.h"

#include <namari/namari.h>

#include <array>
#include <string_view>

namespace namari {

namespace {

constexpr std::string_view kUsage =
    "Usage: namari-utf8 [OPTION]... [FILE]...\n"
    "Rewrite Japanese text in UTF-8 into a regional dialect, phrase by phrase.\n"
    "\n"
    "Reads each FILE in turn, or standard input when FILE is - or none is given, and\n"
    "writes the converted text to standard output. Every byte that is not part of a\n"
    "replaced phrase comes out as it went in, line ends included.\n"
    "\n"
    "  -d, --dictionary=FILE  add the phrase pairs of FILE, one pair a line: the\n"
    "                           phrase, a TAB, the replacement (namari-dictionary(5));\n"
    "                           may be given again, and a later pair for a phrase\n"
    "                           replaces an earlier one\n"
    "  -n, --no-builtin       start from no pairs instead of the built-in ones\n"
    "\n"
    "Instead of converting:\n"
    "  -l, --list             write the dictionary in use as a dictionary file\n"
    "      --matches          write each replaced phrase of the FILEs as\n"
    "                           FILE:LINE:COLUMN: PHRASE<TAB>REPLACEMENT\n"
    "      --stats            write each pair of the dictionary in use as\n"
    "                           COUNT<TAB>PHRASE<TAB>REPLACEMENT, COUNT being how\n"
    "                           many times it was replaced in the FILEs\n"
    "      --check            read no input: report every wrong line, and every\n"
    "                           likely mistake, of each -d FILE on standard error\n"
    "\n"
    "      --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "Long options may be abbreviated where no other begins the same way.\n"
    "\n"
    "Example:\n"
    "  $ echo '\u308f\u305f\u3057\u306f\u3001\u305d\u308c\u3067\u3044\u3044\u3067\u3059\u3002' "
    "| namari-utf8\n"
    "  \u3046\u3061\u306f\u3001\u307b\u3044\u3066\u3048\u3048\u3061\u3084\u3002\n"
    "\n"
    "Exit status: 0 when every input was converted and written, 1 when an input\n"
    "could not be read or the output could not be written, 2 for a wrong option or\n"
    "a dictionary that could not be loaded, or that --check found wrong.\n"
    "\n"
    "The dictionary file format: namari-dictionary(5).\n";

// The values are indices into kOptions: spelled() looks names up by them and readOptions()
// switches on them, so both lists must keep the same order. kList, for example, is 2, and
// kOptions[2] is "list".
enum Option : std::size_t {
  kDictionary,
  kNoBuiltin,
  kList,
  kMatches,
  kStats,
  kCheck,
  kHelp,
  kVersion
};

// An entry gives the long name, the short letter or '\0' for none, and whether the option takes an
// argument. kUsage describes the same options by hand, so the two have to be changed together.
constexpr std::array<OptionSpec, 8> kOptions = {{
    {"dictionary", 'd', true},
    {"no-builtin", 'n', false},
    {"list", 'l', false},
    {"matches", '\0', false},
    {"stats", '\0', false},
    {"check", '\0', false},
    {"help", '\0', false},
    {"version", '\0', false},
}};

std::string spelled(std::size_t option) { return "'--" + std::string(kOptions[option].name) + "'"; }

} // namespace

std::optional<int> readOptions(const std::vector<std::string> &arguments, Utf8Options &options) {
  const CommandLine line = readCommandLine(kOptions, arguments);
  std::size_t taskOption = 0; // the option that chose the task, when one did
  for (const GivenOption &given : line.options) {
    Task task = Task::kConvert;
    switch (given.option) {
    case kHelp:
      // Returning from inside the loop means that a later clash of tasks, or line.error, goes
      // unreported. The status is that of print(): 0, or 1 when the usage could not be written.
      return print(kUsage);
    case kVersion:
      return print(std::string("namari-utf8 ") + namari_version() + "\n");
    case kDictionary:
      if (given.argument.empty())
        return reportWrongOption("option '--dictionary' needs a file name");
      options.dictionaries.push_back(given.argument);
      continue;
    case kNoBuiltin:
      options.builtin = false;
      continue;
    case kList:
      task = Task::kList;
      break;
    case kMatches:
      task = Task::kMatches;
      break;
    case kStats:
      task = Task::kStats;
      break;
    case kCheck:
      task = Task::kCheck;
      break;
    default:
      continue;
    }
    // Asking for the same task twice is accepted: "--list --list" passes, while "--list --stats"
    // stops at the second option and names both. kConvert stands for no task chosen yet, so
    // taskOption has been set whenever it is spelled out here.
    if (options.task != Task::kConvert && options.task != task)
      return reportWrongOption("options " + spelled(taskOption) + " and " + spelled(given.option) +
                               " cannot be used together");
    options.task = task;
    taskOption = given.option;
  }
  if (!line.error.empty())
    return reportWrongOption(line.error);
  // Either task was set together with taskOption, so the message names the right option: "--list
  // a.txt" gives "extra operand 'a.txt': '--list' reads no FILE".
  if ((options.task == Task::kList || options.task == Task::kCheck) && !line.operands.empty())
    return reportWrongOption("extra operand '" + line.operands.front() +
                             "': " + spelled(taskOption) + " reads no FILE");
  if (options.task == Task::kCheck && options.dictionaries.empty())
    return reportWrongOption("option '--check' needs a dictionary to check: -d FILE");
  // Stays empty when no operand was given; run() then puts in "-" for the tasks that read input.
  options.operands = line.operands;
  return std::nullopt;
}

} // namespace namari
