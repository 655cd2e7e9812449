// Options and operands, read as getopt_long reads them: short options that may share one argument,
// long options that may be abbreviated to any prefix that names one of them alone, an option's
// argument in the same argument or the next, options and operands in any order, "--" ending the
// options and "-" an operand.
#ifndef NAMARI_FILTER_COMMAND_LINE_H
#define NAMARI_FILTER_COMMAND_LINE_H

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace namari {

/// An option a program takes.
struct OptionSpec {
  std::string_view name; ///< the long name, without "--"
  char letter;           ///< the short name, or '\0' for none
  bool takesArgument;
};

/// One option as it was given.
struct GivenOption {
  std::size_t option;   ///< its index in the program's options
  std::string argument; ///< its argument, when it takes one
};

struct CommandLine {
  std::vector<GivenOption> options; ///< in the order given
  std::vector<std::string> operands;
  /// Empty, or what is wrong with the first wrong argument, in getopt's words ("unrecognized option
  /// '--x'"); the options before it are in \p options, and nothing after it is read.
  std::string error;
};

/// Reads \p arguments, those after the program's name, against \p options. An exact long name
/// wins over the longer names it is a prefix of.
CommandLine readCommandLine(std::span<const OptionSpec> options,
                            const std::vector<std::string> &arguments);

} // namespace namari

#endif // NAMARI_FILTER_COMMAND_LINE_H
