// namari-utf8: rewrites UTF-8 text into the dialect, phrase by phrase, from each FILE in turn or
// from standard input; every byte that is not part of a replaced phrase goes out as it came in.
#include "platform.h"
#include "utf8_filter.h"

#include <namari/namari.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "Usage: namari-utf8 [FILE]...\n"
    "Rewrite Japanese text in UTF-8 into a regional dialect, phrase by phrase.\n"
    "\n"
    "Reads each FILE in turn, or standard input when FILE is - or none is given, and\n"
    "writes the converted text to standard output. Every byte that is not part of a\n"
    "replaced phrase comes out as it went in, line ends included.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Example:\n"
    "  $ echo '\u308f\u305f\u3057\u306f\u3001\u305d\u308c\u3067\u3044\u3044\u3067\u3059\u3002' "
    "| namari-utf8\n"
    "  \u3046\u3061\u306f\u3001\u307b\u3044\u3066\u3048\u3048\u3061\u3084\u3002\n"
    "\n"
    "Exit status: 0 when every input was converted and written, 1 when an input\n"
    "could not be read or the output could not be written, 2 for a wrong option.\n";

/// Reports a failure on standard error as one line.
void report(const std::string &what) {
  namari::writeTextToStandardError("namari-utf8: " + what + "\n");
}

std::string reason(int error) { return std::strerror(error); }

/// Writes \p text to standard output; the exit status.
int print(std::string_view text) {
  const int error = namari::writeTextToStandardOutput(nullptr, text.data(), text.size());
  if (error == 0)
    return 0;
  report("write error: " + reason(error));
  return 1;
}

/// Converts each named input in turn into standard output; the exit status.
int convert(const std::vector<std::string> &operands) {
  namari::Utf8Filter filter(namari::writeTextToStandardOutput, nullptr,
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
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (const std::string &argument : arguments) {
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      return print(kUsage);
    } else if (argument == "--version") {
      return print(std::string("namari-utf8 ") + namari_version() + "\n");
    } else {
      // Nothing is converted when an argument is wrong, so a mistyped option never half-runs.
      report("unrecognized option '" + argument +
             "'\nTry 'namari-utf8 --help' for more information.");
      return 2;
    }
  }
  if (operands.empty())
    operands.emplace_back("-");
  return convert(operands);
}

} // namespace

int main(int argc, char **argv) {
  // Usage, messages and text alike go out as written, the same bytes on every system.
  namari::setBinaryStandardStreams();
  try {
    return run(namari::commandLineArguments(argc, argv));
  } catch (const std::bad_alloc &) {
    report(reason(ENOMEM));
    return 1;
  }
}
