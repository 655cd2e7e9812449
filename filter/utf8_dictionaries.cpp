#include "utf8_dictionaries.h"

#include "platform.h"
#include "utf8_program.h"

#include <cerrno>

namespace namari {

DictionaryPtr loadDictionary(bool builtin, const std::vector<std::string> &names) {
  DictionaryPtr dictionary(
      namari_dictionary_new(NAMARI_UTF8, builtin ? NAMARI_DICTIONARY_BUILTIN : 0));
  if (!dictionary) {
    report(reason(errno));
    return nullptr;
  }
  std::string text;
  for (const std::string &name : names) {
    if (const int error = readWholeFile(name, text); error != 0) {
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

} // namespace namari
