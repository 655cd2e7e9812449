#include "utf8_line_material.h"

#include "utf8_phrase_table.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <vector>

namespace namari {
namespace {

// Takes a number below \p count from \p choice, leaving the rest of it for the next pick.
std::uint32_t pick(std::uint32_t &choice, std::uint32_t count) {
  const std::uint32_t picked = choice % count;
  choice /= count;
  return picked;
}

char byte(unsigned value) { return static_cast<char>(value); }

// A code point from \p low to \p high.
std::string utf8Between(std::uint32_t &choice, std::uint32_t low, std::uint32_t high) {
  return utf8Of(low + pick(choice, high - low + 1));
}

std::string_view keyOf(std::uint32_t &choice) {
  constexpr auto kEntries = static_cast<std::uint32_t>(std::size(kUtf8PhraseTable) - 1);
  return kUtf8PhraseTable[pick(choice, kEntries)].key;
}

// Every character of the keys and replacements, once each time it stands there.
const std::vector<std::string> &tableCharacters() {
  static const std::vector<std::string> characters = [] {
    std::vector<std::string> found;
    for (const PhraseEntry &entry : kUtf8PhraseTable)
      for (const std::string_view text : {entry.key, entry.replacement})
        for (std::size_t offset = 0; offset < text.size();) {
          const std::size_t width = Utf8::wholeCharWidth(text, offset);
          found.emplace_back(text.substr(offset, width));
          offset += width;
        }
    return found;
  }();
  return characters;
}

std::string illFormed(std::uint32_t choice) {
  const auto continuation = [&choice] { return byte(0x80 + pick(choice, 0x40)); };
  switch (pick(choice, 9)) {
  case 0: // a continuation byte where a character should begin
    return {continuation()};
  case 1: // C0, C1: two-byte forms of ASCII
    return {byte(0xC0 + pick(choice, 2)), continuation()};
  case 2: // F5-FF: never in UTF-8
    return {byte(0xF5 + pick(choice, 11)), continuation()};
  case 3: // E0 80-9F: overlong three-byte forms
    return {'\xE0', byte(0x80 + pick(choice, 0x20)), continuation()};
  case 4: // ED A0-BF: surrogates
    return {'\xED', byte(0xA0 + pick(choice, 0x20)), continuation()};
  case 5: // F0 80-8F: overlong four-byte forms
    return {'\xF0', byte(0x80 + pick(choice, 0x10)), continuation(), continuation()};
  case 6: // F4 90-BF: past U+10FFFF
    return {'\xF4', byte(0x90 + pick(choice, 0x30)), continuation(), continuation()};
  case 7: { // NUL in two, three and four bytes: a decoder that let them through would read the end
    static constexpr std::string_view kOverlongNul[] = {"\xC0\x80", "\xE0\x80\x80",
                                                        "\xF0\x80\x80\x80"};
    return std::string(kOverlongNul[pick(choice, std::size(kOverlongNul))]);
  }
  default: { // a character cut short: é あ 😀 𠮷 without their last bytes
    static constexpr std::string_view kWhole[] = {"\xC3\xA9", "\xE3\x81\x82", "\xF0\x9F\x98\x80",
                                                  "\xF0\xA0\xAE\xB7"};
    const std::string_view whole = kWhole[pick(choice, std::size(kWhole))];
    return std::string(
        whole.substr(0, 1 + pick(choice, static_cast<std::uint32_t>(whole.size() - 1))));
  }
  }
}

} // namespace

std::string utf8Of(std::uint32_t codePoint) {
  if (codePoint < 0x80)
    return {byte(codePoint)};
  if (codePoint < 0x800)
    return {byte(0xC0 | codePoint >> 6), byte(0x80 | (codePoint & 0x3F))};
  if (codePoint < 0x10000)
    return {byte(0xE0 | codePoint >> 12), byte(0x80 | (codePoint >> 6 & 0x3F)),
            byte(0x80 | (codePoint & 0x3F))};
  return {byte(0xF0 | codePoint >> 18), byte(0x80 | (codePoint >> 12 & 0x3F)),
          byte(0x80 | (codePoint >> 6 & 0x3F)), byte(0x80 | (codePoint & 0x3F))};
}

std::string utf8Material(Utf8Material kind, std::uint32_t choice) {
  switch (kind) {
  case Utf8Material::kKey:
    return std::string(keyOf(choice));
  case Utf8Material::kKeyStart: {
    const std::string_view key = keyOf(choice);
    return std::string(key.substr(0, 1 + pick(choice, static_cast<std::uint32_t>(key.size() - 1))));
  }
  case Utf8Material::kKeyEnd: {
    const std::string_view key = keyOf(choice);
    return std::string(key.substr(1 + pick(choice, static_cast<std::uint32_t>(key.size() - 1))));
  }
  case Utf8Material::kTableCharacter: {
    const std::vector<std::string> &characters = tableCharacters();
    return characters[pick(choice, static_cast<std::uint32_t>(characters.size()))];
  }
  case Utf8Material::kHiragana:
    return utf8Between(choice, 0x3041, 0x3096);
  case Utf8Material::kKanji:
    return utf8Between(choice, 0x4E00, 0x9FFF);
  case Utf8Material::kFullStop:
    return "\u3002";
  case Utf8Material::kAscii:
    return utf8Between(choice, 0x20, 0x7E);
  case Utf8Material::kHalfWidthKatakana:
    return utf8Between(choice, 0xFF61, 0xFF9F);
  case Utf8Material::kControl: {
    static constexpr std::array<char, 5> kControls = {'\0', '\x01', '\t', '\r', '\x1a'};
    return {kControls[pick(choice, kControls.size())]};
  }
  case Utf8Material::kNotInCp932:
    switch (pick(choice, 6)) {
    case 0:
      return utf8Between(choice, 0x1F600, 0x1F64F); // emoji
    case 1:
      return "\U00020BB7"; // 𠮷
    case 2:
      return utf8Between(choice, 0x0300, 0x036F); // combining marks
    case 3:
      return "\uFEFF"; // BOM
    case 4:
      return "\U0010FFFF"; // the last code point
    default:
      return "\u200D"; // zero width joiner, as in emoji sequences
    }
  case Utf8Material::kTwoForms: {
    // Each form that reads back as the other (see utf8_reference_converter.cpp), then the other
    // form, which code page 932 holds; and a tag character, which iconv drops.
    static constexpr std::uint32_t kCodePoints[] = {
        0x00A2, 0x00A3, 0x00A5, 0x00AC, 0x2014, 0x2016, 0x203E, 0x2212, 0x301C, // one way
        0xFFE0, 0xFFE1, 0x005C, 0xFFE2, 0x2015, 0x2225, 0x007E, 0xFF0D, 0xFF5E, // back
        0xE0041};
    return utf8Of(kCodePoints[pick(choice, std::size(kCodePoints))]);
  }
  case Utf8Material::kAnyBmpCharacter: {
    const std::uint32_t codePoint = pick(choice, 0x10000 - 0x800);
    return utf8Of(codePoint < 0xD800 ? codePoint : codePoint + 0x800);
  }
  case Utf8Material::kIllFormed:
    break;
  }
  return illFormed(choice);
}

} // namespace namari
