// namari-utf8's dictionaries: the files of -d loaded.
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

/// The built-in pairs unless \p builtin is false, and then the pairs of each file of \p names in
/// turn; null after reporting why it could not be made: the file that cannot be read, or the
/// first wrong line.
DictionaryPtr loadDictionary(bool builtin, const std::vector<std::string> &names);

} // namespace namari

#endif // NAMARI_FILTER_UTF8_DICTIONARIES_H
