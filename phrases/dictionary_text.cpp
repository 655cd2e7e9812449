#include "dictionary_text.h"

#include <cstring>

namespace namari {

DictionaryText::DictionaryText(TextEncoding encoding, std::string_view text) noexcept
    : encoding_(encoding), rest_(text) {
  if (encoding == TextEncoding::kUtf8 && rest_.starts_with("\xEF\xBB\xBF"))
    rest_.remove_prefix(3);
}

bool DictionaryText::next(std::string_view &phrase, std::string_view &replacement) noexcept {
  while (!rest_.empty() && reason_ == nullptr) {
    ++line_;
    const std::size_t lf = rest_.find('\n');
    std::string_view text = rest_.substr(0, lf);
    rest_.remove_prefix(lf == std::string_view::npos ? rest_.size() : lf + 1);
    if (lf != std::string_view::npos && text.ends_with('\r'))
      text.remove_suffix(1);
    if (text.empty() || text.front() == '#')
      continue;
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos) {
      reason_ = "no TAB between the phrase and the replacement";
      return false;
    }
    phrase = text.substr(0, tab);
    replacement = text.substr(tab + 1);
    reason_ = phraseError(encoding_, phrase);
    if (reason_ == nullptr)
      reason_ = replacementError(encoding_, replacement);
    return reason_ == nullptr;
  }
  return false;
}

LoadResult loadDictionaryText(Dictionary &dictionary, std::string_view text) noexcept {
  const std::size_t before = dictionary.added();
  DictionaryText reader(dictionary.encoding(), text);
  LoadResult result;
  std::string_view phrase;
  std::string_view replacement;
  while (reader.next(phrase, replacement)) {
    if (!dictionary.add(phrase, replacement)) {
      dictionary.rollback(before);
      result.pairs = 0;
      result.outOfMemory = true;
      return result;
    }
    ++result.pairs;
  }
  if (reader.reason() != nullptr) {
    dictionary.rollback(before);
    result.pairs = 0;
    result.line = reader.line();
    result.reason = reader.reason();
  }
  return result;
}

} // namespace namari
