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

std::string convertLine(namari_encoding encoding, const ReferencePairs &pairs,
                        std::string_view line) {
  std::string out;
  for (std::size_t at = 0; at < line.size();) {
    const std::string_view rest = line.substr(at);
    const std::string *longestPhrase = nullptr;
    const std::string *replacement = nullptr;
    for (const auto &[phrase, to] : pairs)
      if (rest.starts_with(phrase) &&
          (longestPhrase == nullptr || phrase.size() > longestPhrase->size())) {
        longestPhrase = &phrase;
        replacement = &to;
      }
    if (longestPhrase != nullptr) {
      out += *replacement;
      at += longestPhrase->size();
    } else {
      const std::size_t width = referenceCharWidth(encoding, rest);
      out += rest.substr(0, width);
      at += width;
    }
  }
  return out;
}

} // namespace

std::string referenceConvertText(namari_encoding encoding, const ReferencePairs &pairs,
                                 std::string_view text) {
  std::string converted;
  for (;;) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos)
      return converted + convertLine(encoding, pairs, text);
    const std::size_t textEnd = lf > 0 && text[lf - 1] == '\r' ? lf - 1 : lf;
    converted += convertLine(encoding, pairs, text.substr(0, textEnd));
    converted += text.substr(textEnd, lf + 1 - textEnd);
    text.remove_prefix(lf + 1);
  }
}

} // namespace namari
