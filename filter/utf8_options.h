// namari-utf8's options: what they ask for, read from the command line, and its usage text.
#ifndef NAMARI_FILTER_UTF8_OPTIONS_H
#define NAMARI_FILTER_UTF8_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace namari {

/// What a run does: each but kConvert is asked for by an option, and they exclude each other.
enum class Task { kConvert, kList, kMatches, kStats, kCheck };

struct Utf8Options {
  std::vector<std::string> dictionaries; ///< in the order given
  bool builtin = true;
  Task task = Task::kConvert;
  std::vector<std::string> operands;
};

/// Reads \p arguments, those after the program's name, into \p options. The exit status when the
/// run ends here: after --help or --version, or at a wrong option, which is reported. Nothing is
/// loaded or read when an argument is wrong, so a mistyped option never half-runs.
std::optional<int> readOptions(const std::vector<std::string> &arguments, Utf8Options &options);

} // namespace namari

#endif // NAMARI_FILTER_UTF8_OPTIONS_H
