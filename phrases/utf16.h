// UTF-16 text as the converter sees it, and kUtf16PhraseTable, the dictionary in force in UTF-16.
//
// This is the form of JavaScript's strings: the WebAssembly module converts them with the built-in
// pairs without making UTF-8 of them and back. Text is a run of 16-bit units in the machine's own
// byte order, and each unit is a character of its own. Every key lies below U+10000 and holds no
// surrogate, so a surrogate, paired or alone, begins no phrase and breaks any phrase it stands
// inside, as the character it is part of does in UTF-8. The conversion of a text is thus its
// conversion in UTF-8, unit for unit.
#ifndef NAMARI_PHRASES_UTF16_H
#define NAMARI_PHRASES_UTF16_H

#include "character.h"
#include "phrase_entry.h"
#include "utf8.h"
#include "utf8_phrase_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

namespace namari {

/// UTF-16 as an encoding of the converter. Text is given as bytes, two per unit, so that the walk
/// over it is the one that serves the other encodings.
struct Utf16 : TextOfLength {
  /// The unit at \p text, with \p end the end of the text; value 0 at the end. A unit 0 reads as
  /// kPastUnicode, a value no key holds, as NUL does in UTF-8.
  NAMARI_HOT static Character charAt(const char *text, const char *end) noexcept {
    if (text == end)
      return {0, 0};
    char16_t unit = 0;
    std::memcpy(&unit, text, sizeof unit);
    return {unit == 0 ? kPastUnicode : unit, 2};
  }
  /// The unit at \p text, which is not ASCII, as a character that a run of characters that begin
  /// no key passes over: every unit is one.
  NAMARI_HOT static Character passingCharAt(const char *text, const char * /*end*/) noexcept {
    char16_t unit = 0;
    std::memcpy(&unit, text, sizeof unit);
    return {unit, 2};
  }
};

/// UTF-16 text read by code points, for the pairs of a dictionary made at run time, whose keys may
/// hold any character: a surrogate pair is one character of 4 bytes. A lone surrogate, like a unit
/// 0, reads as kPastUnicode, a value no key holds, and breaks phrases as an ill-formed byte does in
/// UTF-8.
struct Utf16Text : TextOfLength {
  NAMARI_HOT static Character charAt(const char *text, const char *end) noexcept {
    if (text == end)
      return {0, 0};
    char16_t unit = 0;
    std::memcpy(&unit, text, sizeof unit);
    if (unit == 0)
      return {kPastUnicode, 2};
    if (unit < 0xD800 || unit >= 0xE000)
      return {unit, 2};
    char16_t low = 0;
    if (unit < 0xDC00 && end - text >= 4) {
      std::memcpy(&low, text + 2, sizeof low);
      if (low >= 0xDC00 && low < 0xE000)
        return {0x10000 + ((unit - 0xD800u) << 10) + (low - 0xDC00u), 4};
    }
    return {kPastUnicode, 2};
  }
};

/// Calls \p put with each UTF-16 unit of \p text, well-formed UTF-8 in which a 0x00 byte is a
/// character: a dictionary's key or replacement, read without checks.
template <typename Put>
NAMARI_HOT void forEachUtf16Unit(std::string_view text, Put &&put) noexcept {
  for (const char *at = text.data(), *const end = at + text.size(); at < end;) {
    const auto lead = static_cast<unsigned char>(*at);
    const unsigned value = Utf8::keyChar(at);
    if (value >= 0x10000) {
      put(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
      put(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
    } else {
      put(static_cast<char16_t>(value));
    }
    at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
}

/// Writes the UTF-16 of \p text (as forEachUtf16Unit reads it) at \p out, as bytes in the machine's
/// order: at most two for each byte of \p text. Returns the bytes written.
NAMARI_HOT std::size_t writeUtf16(std::string_view text, char *out) noexcept {
  char *next = out;
  forEachUtf16Unit(text, [&next](char16_t unit) {
    std::memcpy(next, &unit, sizeof unit);
    next += sizeof unit;
  });
  return static_cast<std::size_t>(next - out);
}

/// The bytes that the UTF-16 of \p text, well-formed UTF-8, takes: two a unit.
constexpr std::size_t utf16Size(std::string_view text) noexcept {
  std::size_t units = 0;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    units += ((value & 0xC0u) != 0x80u ? 1u : 0u) + (value >= 0xF0 ? 1u : 0u);
  }
  return 2 * units;
}

/// The number of bytes that the character \p value takes in UTF-8.
constexpr std::size_t utf8Width(unsigned value) noexcept {
  return value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
}

/// One phrase pair in UTF-16.
struct Utf16Entry {
  std::u16string_view key;
  std::u16string_view replacement;
};

namespace utf16_table_detail {

// The text columns of phrase_table.def, in the file's order: a narrow literal joined to u"" is
// read as a UTF-16 one.
inline constexpr Utf16Entry kTextColumns[] = {
#define NAMARI_PHRASE(keyText, replacementText, key, replacement)                                  \
  {u"" keyText, u"" replacementText},
#include "phrase_table.def"
#undef NAMARI_PHRASE
};

// Whether \p utf16 holds the characters of \p utf8, each below U+10000 and no surrogate.
constexpr bool sameText(std::u16string_view utf16, std::string_view utf8) {
  std::size_t offset = 0;
  for (const char16_t unit : utf16) {
    const Character character = Utf8::keyCharAt(utf8, offset);
    if (character.value != unit || (unit >= 0xD800 && unit < 0xE000))
      return false;
    offset += character.width;
  }
  return offset == utf8.size();
}

} // namespace utf16_table_detail

// Into key order, then the terminator entry, by the same stable sort as kUtf8PhraseTable's. For
// keys below U+10000 unit order is code point order, so the two tables stand in the same order
// (asserted below), and kUtf8PhraseTable's index serves both.
inline constexpr auto kUtf16PhraseTable = sortedWithTerminator(
    utf16_table_detail::kTextColumns,
    [](const Utf16Entry &a, const Utf16Entry &b) { return a.key > b.key; }, Utf16Entry{u"", u""});

/// kUtf16PhraseTable as the converter reads it: the units of all keys and replacements in one
/// array, each key followed by a 0 (its terminator, which the converter reads) and its
/// replacement, and per entry where its key begins and how long both are, in units.
struct Utf16PackedTable {
  struct Entry {
    std::uint16_t at;
    std::uint8_t keyUnits;
    std::uint8_t replacementUnits;
  };

  static constexpr std::size_t kUnits = [] {
    std::size_t units = 0;
    for (const Utf16Entry &entry : kUtf16PhraseTable)
      units += entry.key.size() + 1 + entry.replacement.size();
    return units;
  }();

  std::array<char16_t, kUnits> units{};
  std::array<Entry, kUtf16PhraseTable.size()> entries{};
};

inline constexpr Utf16PackedTable kUtf16PackedTable = [] {
  Utf16PackedTable table{};
  std::size_t at = 0;
  Utf16PackedTable::Entry *place = table.entries.data();
  for (const Utf16Entry &entry : kUtf16PhraseTable) {
    *place++ = {static_cast<std::uint16_t>(at), static_cast<std::uint8_t>(entry.key.size()),
                static_cast<std::uint8_t>(entry.replacement.size())};
    for (const char16_t unit : entry.key)
      table.units[at++] = unit;
    table.units[at++] = 0;
    for (const char16_t unit : entry.replacement)
      table.units[at++] = unit;
  }
  return table;
}();

static_assert(
    Utf16PackedTable::kUnits <= 0xFFFF &&
        [] {
          for (const Utf16Entry &entry : kUtf16PhraseTable)
            if (entry.key.size() > 0xFF || entry.replacement.size() > 0xFF)
              return false;
          return true;
        }(),
    "the packed table's offsets or lengths no longer fit; widen its entries");

static_assert(
    [] {
      if (kUtf16PhraseTable.size() != kUtf8PhraseTable.size())
        return false;
      const PhraseEntry *utf8 = kUtf8PhraseTable.data();
      for (const Utf16Entry &entry : kUtf16PhraseTable) {
        if (!utf16_table_detail::sameText(entry.key, utf8->key) ||
            !utf16_table_detail::sameText(entry.replacement, utf8->replacement))
          return false;
        ++utf8;
      }
      return true;
    }(),
    "kUtf16PhraseTable must hold kUtf8PhraseTable's pairs, position for position");

/// The greatest factor by which the built-in pairs lengthen UTF-16 text, in units.
inline constexpr Growth kUtf16PhraseTableGrowth =
    maxGrowthOf(std::span<const Utf16Entry>(kUtf16PhraseTable));

} // namespace namari

#endif // NAMARI_PHRASES_UTF16_H
