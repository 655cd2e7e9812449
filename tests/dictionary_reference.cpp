#include "dictionary_reference.h"

#include "utf8_reference_converter.h"

namespace namari {

ReferencePairs builtinReferencePairs(namari_encoding encoding) {
  ReferencePairs pairs;
  namari_phrase phrase{};
  for (std::size_t i = 0; namari_phrase_at(encoding, i, &phrase) == 0; ++i)
    pairs[std::string(phrase.from, phrase.from_length)] = std::string(phrase.to, phrase.to_length);
  return pairs;
}

std::size_t referenceCharWidth(namari_encoding encoding, std::string_view rest) {
  if (encoding == NAMARI_UTF8) {
    const std::size_t length = wellFormedLength(rest);
    return length == 0 ? 1 : length;
  }
  const auto lead = static_cast<unsigned char>(rest[0]);
  const bool isLead = (lead >= 0x80 && lead <= 0x9F) || lead >= 0xE0;
  return isLead && rest.size() > 1 ? 2 : 1;
}

namespace {

/// The pair whose phrase is the longest that \p rest starts with, or null.
const std::pair<const std::string, std::string> *longestPair(const ReferencePairs &pairs,
                                                             std::string_view rest) {
  const std::pair<const std::string, std::string> *longest = nullptr;
  for (const auto &pair : pairs)
    if (rest.starts_with(pair.first) &&
        (longest == nullptr || pair.first.size() > longest->first.size()))
      longest = &pair;
  return longest;
}

/// Calls \p step for each step of the conversion of \p line, which holds no line end: with the
/// offset and the pair replaced there, or null where a character is copied, and its length.
template <typename Step>
void walkLine(namari_encoding encoding, const ReferencePairs &pairs, std::string_view line,
              Step step) {
  for (std::size_t at = 0; at < line.size();) {
    const std::string_view rest = line.substr(at);
    const auto *pair = longestPair(pairs, rest);
    const std::size_t length =
        pair != nullptr ? pair->first.size() : referenceCharWidth(encoding, rest);
    step(at, pair, length);
    at += length;
  }
}

/// Calls \p each for each line of \p text with the line without its line end, and the line end.
template <typename Each> void splitLines(std::string_view text, Each each) {
  for (;;) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      each(text, std::string_view());
      return;
    }
    const std::size_t textEnd = lf > 0 && text[lf - 1] == '\r' ? lf - 1 : lf;
    each(text.substr(0, textEnd), text.substr(textEnd, lf + 1 - textEnd));
    text.remove_prefix(lf + 1);
  }
}

} // namespace

std::string referenceConvertText(namari_encoding encoding, const ReferencePairs &pairs,
                                 std::string_view text) {
  std::string converted;
  splitLines(text, [&](std::string_view line, std::string_view lineEnd) {
    walkLine(encoding, pairs, line, [&](std::size_t at, const auto *pair, std::size_t length) {
      converted += pair != nullptr ? std::string_view(pair->second) : line.substr(at, length);
    });
    converted += lineEnd;
  });
  return converted;
}

std::vector<ReferenceMatch> referenceMatches(namari_encoding encoding, const ReferencePairs &pairs,
                                             std::string_view text) {
  std::vector<ReferenceMatch> matches;
  std::size_t lineNumber = 0;
  splitLines(text, [&](std::string_view line, std::string_view) {
    ++lineNumber;
    std::size_t column = 1; // of the step
    walkLine(encoding, pairs, line, [&](std::size_t, const auto *pair, std::size_t) {
      if (pair == nullptr) {
        ++column;
        return;
      }
      matches.push_back({lineNumber, column, pair->first, pair->second});
      for (std::size_t at = 0; at < pair->first.size(); ++column)
        at += referenceCharWidth(encoding, std::string_view(pair->first).substr(at));
    });
  });
  return matches;
}

} // namespace namari
