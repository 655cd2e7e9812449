// Shift_JIS (code page 932) characters as the converter sees them.
//
// The lead-byte rule is fixed and never consults the locale: a byte 0x80-0x9F or 0xE0-0xFF starts
// a two-byte character, every other byte is a character of its own. The rule is applied only where
// a character begins; a second byte is never tested.
#ifndef NAMARI_PHRASES_SJIS_H
#define NAMARI_PHRASES_SJIS_H

#include "character.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace namari {

/// True when \p byte starts a two-byte character.
constexpr bool isLeadByte(unsigned char byte) noexcept {
  return (byte >= 0x80 && byte <= 0x9F) || byte >= 0xE0;
}

/// Reads the character that begins at \p text, which must point into a 0x00-terminated string.
///
/// A two-byte character's value is lead * 256 + second byte, a one-byte character's value is the
/// byte, so every one-byte character (at most 0xDF) sorts before every two-byte one (at least
/// 0x8000). Value 0 is the end of the string. A lead byte directly followed by the terminator
/// reads as lead * 256 with width 2; that value equals no character of a well-formed key, and
/// callers never step past it.
constexpr Character sjisCharAt(const char *text) noexcept {
  const auto first = static_cast<unsigned char>(text[0]);
  if (!isLeadByte(first))
    return {first, 1};
  return {first * 256u + static_cast<unsigned char>(text[1]), 2};
}

/// Shift_JIS as an encoding of the converter: a line ends at its first 0x00 byte, so the end
/// pointers that the converter passes along are not needed and go unread.
struct ShiftJis {
  /// A line that ends inside a partial key keeps the rest as it is, not looked up again.
  static constexpr bool kKeepsRestAtLineEnd = true;

  /// Character of \p key at byte offset \p offset; value 0 at or past the end of the key, and a
  /// lead byte that ends the key reads as a one-byte character. For the dictionary's checks.
  static constexpr Character keyCharAt(std::string_view key, std::size_t offset) noexcept {
    if (offset >= key.size())
      return {0, 0};
    const auto first = static_cast<unsigned char>(key[offset]);
    if (!isLeadByte(first) || offset + 1 >= key.size())
      return {first, 1};
    return {first * 256u + static_cast<unsigned char>(key[offset + 1]), 2};
  }

  /// Width of the whole character at \p offset of \p text, or 0 when none begins there: a 0x00
  /// byte, or a lead byte without its second byte.
  static constexpr std::size_t wholeCharWidth(std::string_view text, std::size_t offset) noexcept {
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte == 0)
      return 0;
    if (!isLeadByte(byte))
      return 1;
    return offset + 1 < text.size() && text[offset + 1] != '\0' ? 2 : 0;
  }

  // The converter's side. Keys are 0x00-terminated whole characters, so a key's terminator reads
  // as 0 and its lead bytes always have their second byte.

  static Character charAt(const char *text, const char * /*end*/) noexcept {
    return sjisCharAt(text);
  }
  static unsigned keyChar(const char *key) noexcept { return sjisCharAt(key).value; }
  /// Whether a lookup begins at \p text: anywhere before the terminator.
  static bool continues(const char *text, const char * /*stop*/) noexcept { return *text != '\0'; }
  static std::size_t restLength(const char *text, const char * /*end*/) noexcept {
    return std::char_traits<char>::length(text);
  }
  /// Whether \p size bytes from \p text can be compared with a key. Always: the terminator differs
  /// from every key byte, so no comparison runs past the end of the line.
  static bool holds(const char * /*text*/, const char * /*end*/, std::size_t /*size*/) noexcept {
    return true;
  }
  /// Bytes copied when no key begins at \p text. A lead byte directly before the terminator is a
  /// character of its own.
  static std::size_t noMatchWidth(const char *text, Character /*first*/) noexcept {
    return isLeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0' ? 2 : 1;
  }
};

/// Code page 932 text of a given length, as the library reads it: the lead-byte rule of ShiftJis,
/// but a line is the bytes up to a given end, and any byte, 0x00 included, may stand in it. A
/// 0x00 byte reads as a value past every two-byte character, and a lead byte that ends the line as
/// lead * 256 of width 1: neither equals a key character, so both pass through and break phrases.
struct Cp932Text : TextOfLength {
  /// A value that no character of a key can have: NUL.
  static constexpr unsigned kNul = 0x10000;

  static Character charAt(const char *text, const char *end) noexcept {
    if (text == end)
      return {0, 0};
    const auto first = static_cast<unsigned char>(text[0]);
    if (!isLeadByte(first))
      return {first == 0 ? kNul : first, 1};
    if (end - text < 2)
      return {first * 256u, 1};
    return {first * 256u + static_cast<unsigned char>(text[1]), 2};
  }
  static unsigned keyChar(const char *key) noexcept { return sjisCharAt(key).value; }
};

} // namespace namari

#endif // NAMARI_PHRASES_SJIS_H
