// namari-utf8: rewrites UTF-8 text into the dialect, phrase by phrase, from each FILE in turn or
// from standard input; every byte that is not part of a replaced phrase goes out as it came in.
//
// This file wires the parts together and holds the conversion; the options are read in
// utf8_options.cpp, dictionaries loaded and checked in utf8_dictionaries.cpp, and what is written
// instead of the conversion (--list, --matches, --stats) in utf8_reports.cpp.
#include "platform.h"
#include "utf8_dictionaries.h"
#include "utf8_filter.h"
#include "utf8_options.h"
#include "utf8_program.h"
#include "utf8_reports.h"

#include <namari/namari.h>

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

/// Converts each named input in turn into standard output; the exit status.
int convert(const namari_dictionary *dictionary, const std::vector<std::string> &operands) {
  using namari::reason;
  using namari::report;
  namari::Utf8Filter filter(dictionary, namari::writeTextToStandardOutput, nullptr,
                            namari::standardOutputIsTerminal());
  int status = 0;
  for (const std::string &name : operands) {
    const bool standardInput = name == "-";
    int descriptor = standardInput ? namari::kStandardInputDescriptor : namari::openInputFile(name);
    if (descriptor < 0) {
      report(name + ": " + reason(errno));
      status = 1;
      continue;
    }
    const namari::Utf8Filter::Status result = filter.convert(namari::readText, &descriptor);
    if (!standardInput)
      namari::closeInputFile(descriptor);
    if (result == namari::Utf8Filter::Status::kWriteError) {
      report("write error: " + reason(filter.error()));
      return 1;
    }
    if (result == namari::Utf8Filter::Status::kReadError) {
      report(name + ": " + reason(filter.error()));
      status = 1;
    }
  }
  return status;
}

int run(const std::vector<std::string> &arguments) {
  using namari::Task;
  namari::Utf8Options options;
  if (const std::optional<int> status = namari::readOptions(arguments, options))
    return *status;
  if (options.task == Task::kCheck)
    return namari::checkDictionaries(options.dictionaries);
  // Without dictionary options the built-in pairs are used as they are, with nothing to prepare.
  namari::DictionaryPtr loaded;
  const namari_dictionary *dictionary = namari_builtin(NAMARI_UTF8);
  if (!options.builtin || !options.dictionaries.empty()) {
    loaded = namari::loadDictionary(options.builtin, options.dictionaries);
    if (!loaded)
      return namari::kUsageError;
    dictionary = loaded.get();
  }
  if (options.task == Task::kList)
    return namari::listPairs(dictionary);
  if (options.operands.empty())
    options.operands.emplace_back("-");
  switch (options.task) {
  case Task::kMatches:
    return namari::listMatches(dictionary, options.operands);
  case Task::kStats:
    return namari::countMatches(dictionary, options.operands);
  default:
    return convert(dictionary, options.operands);
  }
}

} // namespace

int main(int argc, char **argv) {
  // Usage, messages and text alike go out as written, the same bytes on every system.
  namari::setBinaryStandardStreams();
  try {
    return run(namari::commandLineArguments(argc, argv));
  } catch (const std::bad_alloc &) {
    namari::report(namari::reason(ENOMEM));
    return 1;
  }
}
