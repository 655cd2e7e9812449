#include "dictionary_check.h"

#include "dictionary_text.h"
#include "sjis.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace namari {

namespace {

constexpr std::string_view kSpace = " ";
constexpr std::string_view kUtf8IdeographicSpace = "\xE3\x80\x80"; // U+3000
constexpr std::string_view kCp932IdeographicSpace = "\x81\x40";

/// The last character of \p text, whole characters of \p encoding; empty for an empty text.
std::string_view lastCharacter(TextEncoding encoding, std::string_view text) noexcept {
  if (text.empty())
    return text;
  if (encoding == TextEncoding::kUtf8) {
    // Well-formed UTF-8: the last character begins at the last byte that is not a continuation.
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u)
      --at;
    return text.substr(at);
  }
  // In code page 932 a second byte can look like anything: walk from the start.
  std::size_t at = 0;
  std::size_t last = 0;
  while (at < text.size()) {
    last = at;
    at += isLeadByte(static_cast<unsigned char>(text[at])) ? 2u : 1u;
  }
  return text.substr(last);
}

/// Which space \p character is: 1 a space, 2 an ideographic space, 0 neither.
int spaceKind(TextEncoding encoding, std::string_view character) noexcept {
  if (character == kSpace)
    return 1;
  const std::string_view ideographic =
      encoding == TextEncoding::kUtf8 ? kUtf8IdeographicSpace : kCp932IdeographicSpace;
  return character == ideographic ? 2 : 0;
}

/// The first character of \p text, whole characters of \p encoding, if it is a space of either
/// kind: the kind, else 0.
int leadingSpace(TextEncoding encoding, std::string_view text) noexcept {
  if (text.starts_with(kSpace))
    return 1;
  const std::string_view ideographic =
      encoding == TextEncoding::kUtf8 ? kUtf8IdeographicSpace : kCp932IdeographicSpace;
  return text.starts_with(ideographic) ? 2 : 0;
}

/// A pair's phrase and where it was given, for finding phrases given twice.
struct GivenPhrase {
  std::string_view phrase;
  std::size_t line;
};

} // namespace

bool DictionaryFindings::add(std::size_t line, const char *reason, bool warning) noexcept {
  return records_.push({line, records_.size(), reason, 0, warning});
}

bool DictionaryFindings::addGivenAgain(std::size_t line, std::size_t earlier) noexcept {
  constexpr std::string_view kBefore = "the phrase was given on line ";
  constexpr std::string_view kAfter = " too; this line wins";
  char number[24];
  const std::to_chars_result written = std::to_chars(number, number + sizeof number, earlier);
  const std::size_t at = text_.size();
  if (!text_.append(kBefore.data(), kBefore.size()) ||
      !text_.append(number, static_cast<std::size_t>(written.ptr - number)) ||
      !text_.append(kAfter.data(), kAfter.size()) || !text_.push('\0'))
    return false;
  return records_.push({line, records_.size(), nullptr, at, true});
}

bool DictionaryFindings::warnOfSpaces(TextEncoding encoding, std::size_t line,
                                      std::string_view phrase,
                                      std::string_view replacement) noexcept {
  static constexpr const char *kBeforeTab[] = {
      nullptr, "a space before the TAB belongs to the phrase",
      "an ideographic space before the TAB belongs to the phrase"};
  static constexpr const char *kAfterTab[] = {
      nullptr, "a space after the TAB belongs to the replacement",
      "an ideographic space after the TAB belongs to the replacement"};
  static constexpr const char *kAtEnd[] = {
      nullptr, "a space at the end of the line belongs to the replacement",
      "an ideographic space at the end of the line belongs to the replacement"};
  if (const int kind = spaceKind(encoding, lastCharacter(encoding, phrase)); kind != 0)
    if (!add(line, kBeforeTab[kind], true))
      return false;
  const int first = leadingSpace(encoding, replacement);
  if (first != 0 && !add(line, kAfterTab[first], true))
    return false;
  // A replacement that is one space has been warned of once.
  const std::string_view last = lastCharacter(encoding, replacement);
  if (const int kind = spaceKind(encoding, last); kind != 0 && last.size() < replacement.size())
    if (!add(line, kAtEnd[kind], true))
      return false;
  return true;
}

bool DictionaryFindings::check(TextEncoding encoding, std::string_view text) noexcept {
  release();
  Buffer<GivenPhrase> given;
  const auto fail = [&] {
    given.release();
    release();
    return false;
  };
  DictionaryText reader(encoding, text);
  bool anyError = false;
  std::string_view phrase;
  std::string_view replacement;
  for (;;) {
    if (reader.next(phrase, replacement)) {
      if (!given.push({phrase, reader.line()}) ||
          !warnOfSpaces(encoding, reader.line(), phrase, replacement) ||
          (replacement.find('\t') != std::string_view::npos &&
           !add(reader.line(), "a second TAB belongs to the replacement", true)))
        return fail();
    } else if (reader.reason() != nullptr) {
      // The first error is where loading stops: it gives the reason loading gives.
      const char *reason = reader.reason();
      if (!anyError)
        if (const char *mistake = encodingMistake(encoding, text); mistake != nullptr)
          reason = mistake;
      anyError = true;
      if (!add(reader.line(), reason, false))
        return fail();
      reader.skipWrongLine();
    } else {
      break;
    }
  }
  if (given.empty() && !anyError && !add(0, "the text holds no pair", true))
    return fail();

  // Phrases given more than once: each later line names the one before it.
  std::sort(given.begin(), given.end(), [](const GivenPhrase &a, const GivenPhrase &b) {
    return a.phrase != b.phrase ? a.phrase < b.phrase : a.line < b.line;
  });
  for (std::size_t i = 1; i < given.size(); ++i)
    if (given[i].phrase == given[i - 1].phrase && !addGivenAgain(given[i].line, given[i - 1].line))
      return fail();
  given.release();
  std::sort(records_.begin(), records_.end(), [](const Record &a, const Record &b) {
    return a.line != b.line ? a.line < b.line : a.order < b.order;
  });
  return true;
}

Finding DictionaryFindings::at(std::size_t index) const noexcept {
  const Record &record = records_[index];
  return {record.line, record.reason != nullptr ? record.reason : text_.data() + record.textAt,
          record.warning};
}

void DictionaryFindings::release() noexcept {
  records_.release();
  text_.release();
}

} // namespace namari
