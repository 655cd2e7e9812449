#include "match_scanner.h"

#include <algorithm>
#include <cstring>

namespace namari {

namespace {

/// The length of the well-formed UTF-8 sequence at the start of \p text, or 1 when none begins
/// there (Unicode's table of well-formed byte sequences).
std::size_t characterWidth(const unsigned char *text, std::size_t size) noexcept {
  const unsigned lead = text[0];
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 1;
  }
  if (size < length)
    return 1;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned byte = text[i];
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF))
      return 1;
  }
  return length;
}

} // namespace

std::size_t countCharacters(std::string_view text) noexcept {
  const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count)
    at += characterWidth(bytes + at, text.size() - at);
  return count;
}

MatchScanner::MatchScanner(const namari_dictionary *dictionary, MatchFn found, void *context,
                           bool columns, std::size_t searchStep)
    : dictionary_(dictionary), found_(found), context_(context), columns_(columns),
      searchStep_(searchStep) {
  // What is found at a place depends on the longest phrase that can begin there, and on the widest
  // character.
  namari_phrase pair{};
  for (std::size_t i = 0; namari_phrase_at_with(dictionary, i, &pair) == 0; ++i)
    reach_ = std::max(reach_, pair.from_length);
  pending_.reserve(reach_ + searchStep_);
}

std::size_t MatchScanner::scan(std::string_view text, bool lineEnds) {
  std::size_t from = 0;
  namari_match match{};
  while (namari_next_match_with(dictionary_, text.data(), text.size(), from, &match) == 1) {
    // A match this near the end of an unfinished line may grow, or give way to another, with what
    // follows.
    if (!lineEnds && match.offset + reach_ > text.size())
      break;
    const std::string_view phrase = text.substr(match.offset, match.length);
    if (columns_)
      column_ += countCharacters(text.substr(from, match.offset - from));
    found_(context_, {line_, columns_ ? column_ + 1 : 0, phrase,
                      std::string_view(match.replacement, match.replacement_length)});
    if (columns_)
      column_ += countCharacters(phrase);
    from = match.offset + match.length;
  }
  if (lineEnds)
    return text.size();
  // No phrase begins between here and the match left for later, so the conversion goes on
  // character by character; the places a whole reach from the end are settled.
  const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
  while (from + reach_ <= text.size()) {
    from += characterWidth(bytes + from, text.size() - from);
    ++column_;
  }
  return from;
}

void MatchScanner::feed(const char *text, std::size_t size) {
  while (size > 0) {
    const auto *lf = static_cast<const char *>(std::memchr(text, '\n', size));
    if (lf == nullptr) {
      pending_.append(text, size);
      if (pending_.size() >= reach_ + searchStep_)
        pending_.erase(0, scan(pending_, false));
      return;
    }
    // A whole line, or its end: searched where it lies when nothing of it waits.
    std::string_view line(text, static_cast<std::size_t>(lf - text));
    if (!pending_.empty()) {
      pending_.append(line);
      line = pending_;
    }
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    scan(line, true);
    pending_.clear();
    ++line_;
    column_ = 0;
    size -= static_cast<std::size_t>(lf + 1 - text);
    text = lf + 1;
  }
}

void MatchScanner::end() {
  if (!pending_.empty())
    scan(pending_, true);
  pending_.clear();
  line_ = 1;
  column_ = 0;
}

} // namespace namari
