#include "dictionary_text.h"

#include <algorithm>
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

namespace {

/// Whether \p text holds a NUL byte right beside a byte \p c.
bool nulBeside(std::string_view text, char c) noexcept {
  const char around[2][2] = {{c, '\0'}, {'\0', c}};
  return text.find(std::string_view(around[0], 2)) != std::string_view::npos ||
         text.find(std::string_view(around[1], 2)) != std::string_view::npos;
}

/// Whether \p line is text in code page 932 as Windows defines it: single bytes 0x00-0x7F and
/// 0xA1-0xDF, and lead bytes 0x81-0x9F and 0xE0-0xFC, each with a second byte 0x40-0x7E or
/// 0x80-0xFC. Stricter than the converter's rule, which takes any byte after a lead byte.
bool readsAsCp932(std::string_view line) noexcept {
  for (std::size_t at = 0; at < line.size();) {
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) {
      ++at;
      continue;
    }
    if (!((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) ||
        at + 1 == line.size())
      return false;
    const auto second = static_cast<unsigned char>(line[at + 1]);
    if (second < 0x40 || second == 0x7F || second > 0xFC)
      return false;
    at += 2;
  }
  return true;
}

/// Whether some lines of \p text hold bytes past ASCII, and no such line is UTF-8 while every one
/// reads as code page 932. Two such characters at least: one cut UTF-8 character can read as one
/// in code page 932.
bool looksLikeShiftJis(std::string_view text) noexcept {
  std::size_t found = 0;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    const auto beyondAscii = static_cast<std::size_t>(std::count_if(
        line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    if (beyondAscii == 0)
      continue;
    if (replacementError(TextEncoding::kUtf8, line) == nullptr || !readsAsCp932(line))
      return false;
    found += beyondAscii;
  }
  return found >= 4;
}

} // namespace

const char *encodingMistake(TextEncoding encoding, std::string_view text) noexcept {
  const bool utf8 = encoding == TextEncoding::kUtf8;
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
      (nulBeside(text, '\t') && nulBeside(text, '\n')))
    return utf8 ? "the file looks like UTF-16; save it as UTF-8"
                : "the file looks like UTF-16; save it as Shift_JIS";
  if (utf8 && looksLikeShiftJis(text))
    return "the file looks like Shift_JIS; save it as UTF-8";
  return nullptr;
}

LoadResult loadDictionaryText(Dictionary &dictionary, std::string_view text) noexcept {
  const std::size_t before = dictionary.added();
  // A line of a pair takes as many bytes as the pair does in the dictionary, its TAB and line end
  // for the two 0x00 bytes (a last line without a line end, one more): room made once is never
  // copied as it grows, which with tens of thousands of pairs would touch twice the memory.
  dictionary.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1,
                     text.size() + 1);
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
    const char *const mistake = encodingMistake(dictionary.encoding(), text);
    result.reason = mistake != nullptr ? mistake : reader.reason();
  }
  return result;
}

} // namespace namari
