// namari-utf8: rewrites UTF-8 text into the dialect, phrase by phrase, from each FILE in turn or
// from standard input; every byte that is not part of a replaced phrase goes out as it came in.
#include "platform.h"
#include "utf8_filter.h"

#include <namari/namari.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    "                           phrase, a TAB, the replacement; may be given again,\n"
    "                           and a later pair for a phrase replaces an earlier one\n"
    "  -n, --no-builtin       start from no pairs instead of the built-in ones\n"
    "  -l, --list             write the dictionary in use as a dictionary file and\n"
    "                           exit\n"
    "      --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "Example:\n"
    "  $ echo '\u308f\u305f\u3057\u306f\u3001\u305d\u308c\u3067\u3044\u3044\u3067\u3059\u3002' "
    "| namari-utf8\n"
    "  \u3046\u3061\u306f\u3001\u307b\u3044\u3066\u3048\u3048\u3061\u3084\u3002\n"
    "\n"
    "Exit status: 0 when every input was converted and written, 1 when an input\n"
    "could not be read or the output could not be written, 2 for a wrong option or\n"
    "a dictionary that could not be loaded.\n";

/// The exit status of a wrong option or a dictionary that cannot be loaded.
constexpr int kUsageError = 2;

/// Reports a failure on standard error as one line.
void report(const std::string &what) {
  namari::writeTextToStandardError("namari-utf8: " + what + "\n");
}

/// Reports a wrong option; the exit status.
int reportWrongOption(const std::string &what) {
  report(what + "\nTry 'namari-utf8 --help' for more information.");
  return kUsageError;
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

struct Options {
  std::vector<std::string> dictionaries; ///< in the order given
  bool builtin = true;
  bool list = false;
  std::vector<std::string> operands;
};

/// Reads the arguments into \p options. The exit status when the run ends here: after --help or
/// --version, or at a wrong option. Nothing is loaded or converted when an argument is wrong, so a
/// mistyped option never half-runs.
std::optional<int> parse(const std::vector<std::string> &arguments, Options &options) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    const bool more = i + 1 < arguments.size();
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      options.operands.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      return print(kUsage);
    } else if (argument == "--version") {
      return print(std::string("namari-utf8 ") + namari_version() + "\n");
    } else if (argument == "--no-builtin") {
      options.builtin = false;
    } else if (argument == "--list") {
      options.list = true;
    } else if (argument.starts_with("--dictionary=")) {
      options.dictionaries.push_back(argument.substr(std::strlen("--dictionary=")));
    } else if (argument == "--dictionary") {
      if (!more)
        return reportWrongOption("option '--dictionary' requires an argument");
      options.dictionaries.push_back(arguments[++i]);
    } else if (argument.starts_with("--")) {
      return reportWrongOption("unrecognized option '" + argument + "'");
    } else {
      // Short options, as many as the argument holds; -d takes the rest of it, or the next one.
      for (std::size_t at = 1; at < argument.size(); ++at) {
        const char option = argument[at];
        if (option == 'n') {
          options.builtin = false;
        } else if (option == 'l') {
          options.list = true;
        } else if (option == 'd') {
          if (at + 1 < argument.size())
            options.dictionaries.push_back(argument.substr(at + 1));
          else if (more)
            options.dictionaries.push_back(arguments[++i]);
          else
            return reportWrongOption("option requires an argument -- 'd'");
          break;
        } else {
          return reportWrongOption("unrecognized option '-" + std::string(1, option) + "'");
        }
      }
    }
  }
  return std::nullopt;
}

struct DictionaryDeleter {
  void operator()(namari_dictionary *dictionary) const noexcept {
    namari_dictionary_free(dictionary);
  }
};
using DictionaryPtr = std::unique_ptr<namari_dictionary, DictionaryDeleter>;

/// The built-in pairs unless \p builtin is false, and then the pairs of each file of \p names in
/// turn; null after reporting why it could not be made.
DictionaryPtr loadDictionary(bool builtin, const std::vector<std::string> &names) {
  DictionaryPtr dictionary(
      namari_dictionary_new(NAMARI_UTF8, builtin ? NAMARI_DICTIONARY_BUILTIN : 0));
  if (!dictionary) {
    report(reason(errno));
    return nullptr;
  }
  std::string text;
  for (const std::string &name : names) {
    if (const int error = namari::readWholeFile(name, text); error != 0) {
      report(name + ": " + reason(error));
      return nullptr;
    }
    namari_load_error wrong{};
    if (namari_dictionary_load(dictionary.get(), text.data(), text.size(), &wrong) ==
        NAMARI_ERROR) {
      // A line to blame, or memory that ran out.
      report(wrong.line != 0 ? name + ":" + std::to_string(wrong.line) + ": " + wrong.reason
                             : name + ": " + reason(errno));
      return nullptr;
    }
  }
  // The dictionary keeps its own copy of the pairs: the file's bytes can go before the index is
  // made, which is when the most memory is in use.
  std::string().swap(text);
  // The index is made when the dictionary is first used: make it here, so that memory running out
  // for it is reported as part of loading, before any input is read.
  if (namari_phrase_count_with(dictionary.get()) == NAMARI_ERROR) {
    report(reason(errno));
    return nullptr;
  }
  return dictionary;
}

/// Writes every pair of \p dictionary to standard output in the dictionary file format, so that the
/// listing loaded with no built-in pairs gives the same dictionary; the exit status.
int list(const namari_dictionary *dictionary) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  constexpr std::size_t kBlock = std::size_t{64} * 1024;
  const std::size_t count = namari_phrase_count_with(dictionary);
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    namari_phrase pair{};
    namari_phrase_at_with(dictionary, i, &pair);
    const std::string_view phrase(pair.from, pair.from_length);
    const std::string_view replacement(pair.to, pair.to_length);
    // A reader skips one byte order mark at the start of a file: a first phrase that begins with
    // U+FEFF keeps it behind one more.
    if (i == 0 && phrase.starts_with(kByteOrderMark))
      text += kByteOrderMark;
    text += phrase;
    text += '\t';
    text += replacement;
    // A reader drops the CR of a CR LF line end: a replacement that ends in CR keeps it before
    // one more.
    text += replacement.ends_with('\r') ? "\r\n" : "\n";
    if (text.size() >= kBlock) {
      if (const int status = print(text); status != 0)
        return status;
      text.clear();
    }
  }
  return print(text);
}

/// Converts each named input in turn into standard output; the exit status.
int convert(const namari_dictionary *dictionary, const std::vector<std::string> &operands) {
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
  Options options;
  if (const std::optional<int> status = parse(arguments, options))
    return *status;
  // Without dictionary options the built-in pairs are used as they are, with nothing to prepare.
  DictionaryPtr loaded;
  const namari_dictionary *dictionary = namari_builtin(NAMARI_UTF8);
  if (!options.builtin || !options.dictionaries.empty()) {
    loaded = loadDictionary(options.builtin, options.dictionaries);
    if (!loaded)
      return kUsageError;
    dictionary = loaded.get();
  }
  if (options.list)
    return list(dictionary);
  if (options.operands.empty())
    options.operands.emplace_back("-");
  return convert(dictionary, options.operands);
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
