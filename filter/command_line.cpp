/*
 * Walks the arguments once, left to right, and sorts each into an operand, the end of the options,
 * a long option or a group of short ones. Options are recorded as indexes into the caller's table,
 * in the order given. The first wrong argument fills the error and returns at once, so a caller
 * has to test the error before acting on the rest.
 */
#include "command_line.h"

#include <optional>

namespace namari {

namespace {

/// The long option that \p name is, or is the prefix of alone; otherwise sets \p error.
std::optional<std::size_t> findLongOption(std::span<const OptionSpec> options,
                                          std::string_view name, std::string_view given,
                                          std::string &error) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < options.size(); ++i) {
    // An exact name returns even after longer ones were collected, so the order of the table
    // doesn't matter.
    if (options[i].name == name)
      return i;
    if (options[i].name.starts_with(name))
      candidates.push_back(i);
  }
  if (candidates.size() == 1)
    return candidates.front();
  if (candidates.empty()) {
    error = "unrecognized option '" + std::string(given) + "'";
  } else {
    error = "option '" + std::string(given) + "' is ambiguous; possibilities:";
    for (const std::size_t i : candidates)
      error += " '--" + std::string(options[i].name) + "'";
  }
  return std::nullopt;
}

} // namespace

CommandLine readCommandLine(std::span<const OptionSpec> options,
                            const std::vector<std::string> &arguments) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    const bool more = i + 1 < arguments.size();
    // The size test makes operands of both "-" and an empty argument.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      line.operands.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument.starts_with("--")) {
      const std::size_t equals = argument.find('=');
      // For "--out=x" the '=' is at 5, so 3 characters from 2 give "out"; without one, npos takes
      // the rest.
      const std::string_view name =
          std::string_view(argument).substr(2, equals == std::string::npos ? equals : equals - 2);
      const std::optional<std::size_t> found = findLongOption(options, name, argument, line.error);
      if (!found)
        return line;
      const OptionSpec &option = options[*found];
      const std::string fullName = "--" + std::string(option.name);
      if (!option.takesArgument) {
        if (equals != std::string::npos) {
          line.error = "option '" + fullName + "' doesn't allow an argument";
          return line;
        }
        line.options.push_back({*found, {}});
      } else if (equals != std::string::npos) {
        // "--out=" gives an empty argument, which is not a missing one.
        line.options.push_back({*found, argument.substr(equals + 1)});
      } else if (more) {
        // The next argument is taken whatever it looks like, even "--"; advancing i keeps it from
        // being read again as an option or operand.
        line.options.push_back({*found, arguments[++i]});
      } else {
        line.error = "option '" + fullName + "' requires an argument";
        return line;
      }
    } else {
      // Short options, as many as the argument holds; one that takes an argument takes the rest of
      // it, or the next one.
      for (std::size_t at = 1; at < argument.size(); ++at) {
        const char letter = argument[at];
        std::size_t found = 0;
        while (found < options.size() && options[found].letter != letter)
          ++found;
        // '\0' in the table means no short name, so a NUL byte in the argument must not match it.
        if (letter == '\0' || found == options.size()) {
          line.error = "unrecognized option '-" + std::string(1, letter) + "'";
          return line;
        }
        if (!options[found].takesArgument) {
          line.options.push_back({found, {}});
          continue;
        }
        // With a flag a and an option o that takes an argument, "-aofile" records a, then o with
        // "file".
        if (at + 1 < argument.size()) {
          line.options.push_back({found, argument.substr(at + 1)});
        } else if (more) {
          line.options.push_back({found, arguments[++i]});
        } else {
          line.error = "option requires an argument -- '" + std::string(1, letter) + "'";
          return line;
        }
        // The rest of this argument was the option's value, not more letters.
        break;
      }
    }
  }
  return line;
}

} // namespace namari
