#include "dictionary_check.h"

#include "dictionary_text.h"
#include "sjis.h"

#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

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

/// The phrases given so far, each with the last line it was given on, and a table of them by
/// hash (open addressing), so that a phrase given again is found as its line is read.
class GivenPhrases {
public:
  /// Records that \p phrase is given on \p line; \p earlier gets the line it was last given on
  /// before, or 0. False when memory ran out.
  bool give(std::string_view phrase, std::size_t line, std::size_t &earlier) noexcept {
    if (2 * (phrases_.size() + 1) > slots_.size() && !grow())
      return false;
    std::uint32_t &slot = find(slots_, phrase);
    if (slot != 0) {
      earlier = std::exchange(phrases_[slot - 1].line, line);
      return true;
    }
    earlier = 0;
    // Slots number the phrases from 1 in 32 bits, as the dictionary numbers its pairs.
    if (phrases_.size() >= UINT32_MAX - 1 || !phrases_.push({phrase, line}))
      return false;
    slot = static_cast<std::uint32_t>(phrases_.size());
    return true;
  }

  void release() noexcept {
    slots_.release();
    phrases_.release();
  }

private:
  struct GivenPhrase {
    std::string_view phrase;
    std::size_t line;
  };

  /// The slot of \p phrase in \p slots, whose size is a power of two: its own, or the empty one
  /// (0) where it goes.
  std::uint32_t &find(Buffer<std::uint32_t> &slots, std::string_view phrase) const noexcept {
    const std::uint32_t hash = std::accumulate( // FNV-1a
        phrase.begin(), phrase.end(), 2166136261u, [](std::uint32_t sum, char byte) {
          return (sum ^ static_cast<unsigned char>(byte)) * 16777619u;
        });
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      std::uint32_t &slot = slots[at];
      if (slot == 0 || phrases_[slot - 1].phrase == phrase)
        return slot;
    }
  }

  bool grow() noexcept {
    Buffer<std::uint32_t> grown;
    const std::size_t size = slots_.size() < 64 ? 64 : 2 * slots_.size();
    if (!grown.reserve(size))
      return false;
    grown.resize(size);
    std::memset(grown.data(), 0, size * sizeof(std::uint32_t));
    for (std::size_t i = 0; i < phrases_.size(); ++i)
      find(grown, phrases_[i].phrase) = static_cast<std::uint32_t>(i + 1);
    slots_.release();
    slots_ = grown;
    return true;
  }

  Buffer<std::uint32_t> slots_;
  Buffer<GivenPhrase> phrases_;
};

} // namespace

bool DictionaryFindings::add(std::size_t line, const char *reason, bool warning) noexcept {
  return records_.push({line, reason, 0, warning});
}

bool DictionaryFindings::addGivenAgain(std::size_t line, std::size_t earlier) noexcept {
  constexpr std::string_view kBefore = "the phrase was given on line ";
  constexpr std::string_view kAfter = " too; this line wins";
  // The digits by hand: std::to_chars brings its tables of digit pairs, 0.4 KB of the
  // WebAssembly module, for the one number this file writes.
  char number[24];
  char *digits = number + sizeof number;
  do {
    *--digits = static_cast<char>('0' + earlier % 10);
    earlier /= 10;
  } while (earlier != 0);
  const std::size_t start = text_.size();
  if (!text_.append(kBefore.data(), kBefore.size()) ||
      !text_.append(digits, static_cast<std::size_t>(number + sizeof number - digits)) ||
      !text_.append(kAfter.data(), kAfter.size()) || !text_.push('\0'))
    return false;
  return records_.push({line, nullptr, start, true});
}

bool DictionaryFindings::warnOfSpaces(TextEncoding encoding, std::size_t line,
                                      std::string_view phrase,
                                      std::string_view replacement) noexcept {
  if (const int kind = spaceKind(encoding, lastCharacter(encoding, phrase)); kind != 0) {
    static constexpr const char *kBeforeTab[] = {
        nullptr, "a space before the TAB belongs to the phrase",
        "an ideographic space before the TAB belongs to the phrase"};
    if (!add(line, kBeforeTab[kind], true))
      return false;
  }
  static constexpr const char *kAfterTab[] = {
      nullptr, "a space after the TAB belongs to the replacement",
      "an ideographic space after the TAB belongs to the replacement"};
  const int first = leadingSpace(encoding, replacement);
  if (first != 0 && !add(line, kAfterTab[first], true))
    return false;
  // A replacement that is one space has been warned of once.
  const std::string_view last = lastCharacter(encoding, replacement);
  if (const int kind = spaceKind(encoding, last); kind != 0 && last.size() < replacement.size()) {
    static constexpr const char *kAtEnd[] = {
        nullptr, "a space at the end of the line belongs to the replacement",
        "an ideographic space at the end of the line belongs to the replacement"};
    if (!add(line, kAtEnd[kind], true))
      return false;
  }
  return true;
}

bool DictionaryFindings::check(TextEncoding encoding, std::string_view text) noexcept {
  release();
  GivenPhrases given;
  const auto fail = [&] {
    given.release();
    release();
    return false;
  };
  DictionaryText reader(encoding, text);
  bool anyPair = false;
  bool anyError = false;
  std::string_view phrase;
  std::string_view replacement;
  for (;;) {
    if (reader.next(phrase, replacement)) {
      // A line's findings in the order it is read: its spaces, a second TAB, then its phrase.
      std::size_t earlier = 0;
      anyPair = true;
      if (!warnOfSpaces(encoding, reader.line(), phrase, replacement) ||
          (replacement.find('\t') != std::string_view::npos &&
           !add(reader.line(), "a second TAB belongs to the replacement", true)) ||
          !given.give(phrase, reader.line(), earlier) ||
          (earlier != 0 && !addGivenAgain(reader.line(), earlier)))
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
  given.release();
  // With no pair and no error, the only finding.
  if (!anyPair && !anyError && !add(0, "the text holds no pair", true))
    return fail();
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
