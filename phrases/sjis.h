// Shift_JIS (code page 932) characters as the converter sees them.
//
// The lead-byte rule is fixed and never consults the locale: a byte 0x80-0x9F or 0xE0-0xFF starts
// a two-byte character, every other byte is a character of its own. The rule is applied only where
// a character begins; a second byte is never tested.
#ifndef NAMARI_PHRASES_SJIS_H
#define NAMARI_PHRASES_SJIS_H

namespace namari {

/// True when \p byte starts a two-byte character.
constexpr bool isLeadByte(unsigned char byte) noexcept {
  return (byte >= 0x80 && byte <= 0x9F) || byte >= 0xE0;
}

/// One character: its value and its width in bytes.
///
/// A two-byte character's value is lead * 256 + second byte, a one-byte character's value is the
/// byte, so every one-byte character (at most 0xDF) sorts before every two-byte one (at least
/// 0x8000). Value 0 is the end of the string.
struct SjisChar {
  unsigned value;
  unsigned width;
};

/// Reads the character that begins at \p text, which must point into a 0x00-terminated string.
///
/// A lead byte directly followed by the terminator reads as lead * 256 with width 2; that value
/// equals no character of a well-formed key, and callers never step past it.
constexpr SjisChar sjisCharAt(const char *text) noexcept {
  const auto first = static_cast<unsigned char>(text[0]);
  if (!isLeadByte(first))
    return {first, 1};
  return {first * 256u + static_cast<unsigned char>(text[1]), 2};
}

} // namespace namari

#endif // NAMARI_PHRASES_SJIS_H
