// namari-utf8's dictionaries: the files of -d loaded, or with --check checked, and every wrong line
// of them reported.
#ifndef NAMARI_FILTER_UTF8_DICTIONARIES_H
#define NAMARI_FILTER_UTF8_DICTIONARIES_H

#include <namari/namari.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace namari {

struct DictionaryDeleter {
  void operator()(namari_dictionary *dictionary) const noexcept {
    namari_dictionary_free(dictionary);
  }
};
using DictionaryPtr = std::unique_ptr<namari_dictionary, DictionaryDeleter>;

/// The most wrong lines of one file reported when it cannot be loaded; a line then says how many
/// more there are.
inline constexpr std::size_t kMostWrongLinesReported = 20;

/// The built-in pairs unless \p builtin is false, and then the pairs of each file of \p names in
/// turn; null after reporting why it could not be made: the file that cannot be read, or every
/// wrong line of the first file that has any (at most kMostWrongLinesReported of them).
DictionaryPtr loadDictionary(bool builtin, const std::vector<std::string> &names);

/// Reports every finding of each file of \p names on standard error, errors and warnings; the exit
/// status: 0, or kUsageError when a file cannot be read or has a wrong line.
int checkDictionaries(const std::vector<std::string> &names);

} // namespace namari

#endif // NAMARI_FILTER_UTF8_DICTIONARIES_H
