// UTF-8 characters as the converter sees them.
//
// A character is a sequence that Unicode defines as well-formed UTF-8, and its value is its code
// point, so key order is code point order. Each byte that begins no well-formed sequence is a
// character of its own. Such bytes, and NUL, read as values past Unicode that no key can hold: they
// pass through unchanged, begin no phrase and break any phrase they stand inside.
#ifndef NAMARI_PHRASES_UTF8_H
#define NAMARI_PHRASES_UTF8_H

#include "character.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace namari {

/// Values from here on are not code points: kPastUnicode + b for a byte b of an ill-formed
/// sequence, and kPastUnicode itself for NUL, which would otherwise read as the end of the text.
inline constexpr unsigned kPastUnicode = 0x110000;

/// The widest character, in bytes.
inline constexpr std::size_t kMaxUtf8Width = 4;

namespace utf8_detail {

constexpr unsigned byteAt(const char *text, std::size_t offset) noexcept {
  return static_cast<unsigned char>(text[offset]);
}

constexpr unsigned payload(unsigned continuation) noexcept { return continuation & 0x3Fu; }

} // namespace utf8_detail

/// Reads the character at \p text, with \p end the end of the text (\p text < \p end). A sequence
/// that is cut off by \p end or breaks the rules of well-formed UTF-8 (overlong forms, surrogates,
/// values past U+10FFFF, missing continuation bytes) is not a character: its first byte reads as a
/// character of width 1 and value kPastUnicode + that byte.
constexpr Character utf8CharAt(const char *text, const char *end) noexcept {
  using utf8_detail::byteAt;
  using utf8_detail::payload;
  const unsigned lead = byteAt(text, 0);
  if (lead < 0x80)
    return {lead == 0 ? kPastUnicode : lead, 1};
  const auto available = static_cast<std::size_t>(end - text);
  // b ^ 0x80 is below 0x40 exactly for a continuation byte, so one comparison tests several.
  const auto tail = [text](std::size_t width) {
    unsigned marks = 0;
    for (std::size_t i = 1; i < width; ++i)
      marks |= byteAt(text, i) ^ 0x80u;
    return marks;
  };
  // The value is decoded first and then held to the range its length may encode, which rules
  // out overlong forms, surrogates and values past U+10FFFF in a comparison or two. A
  // continuation byte, C0 or C1 begins no well-formed sequence at all. Three bytes first: they
  // carry most of Japanese text.
  if (lead >= 0xE0 && lead < 0xF0) {
    if (available >= 3 && tail(3) < 0x40) {
      const unsigned value =
          (lead & 0x0Fu) << 12 | payload(byteAt(text, 1)) << 6 | payload(byteAt(text, 2));
      if (value >= 0x800 && value - 0xD800 >= 0x800)
        return {value, 3};
    }
  } else if (lead >= 0xC2 && lead < 0xE0) {
    if (available >= 2 && tail(2) < 0x40)
      return {(lead & 0x1Fu) << 6 | payload(byteAt(text, 1)), 2};
  } else if (lead >= 0xF0 && lead < 0xF5) {
    if (available >= 4 && tail(4) < 0x40) {
      const unsigned value = (lead & 0x07u) << 18 | payload(byteAt(text, 1)) << 12 |
                             payload(byteAt(text, 2)) << 6 | payload(byteAt(text, 3));
      if (value >= 0x10000 && value <= 0x10FFFF)
        return {value, 4};
    }
  }
  return {kPastUnicode + lead, 1};
}

namespace utf8_detail {

/// utf8CharAt as one number, its value in the low 32 bits and its width above them. Where a
/// struct comes back through memory, as in WebAssembly, a Character returned from a call would
/// keep the character the converter reads in memory on every path that may call.
inline std::uint64_t packedCharAt(const char *text, const char *end) noexcept {
  const Character character = utf8CharAt(text, end);
  return character.value | std::uint64_t{character.width} << 32;
}

} // namespace utf8_detail

/// UTF-8 as an encoding of the converter: a line is the bytes up to a given end, and any byte,
/// NUL included, may stand in it.
struct Utf8 : TextOfLength {
  /// Character of \p key at byte offset \p offset; value 0 at or past the end of the key. For the
  /// dictionary's checks.
  static constexpr Character keyCharAt(std::string_view key, std::size_t offset) noexcept {
    if (offset >= key.size())
      return {0, 0};
    return utf8CharAt(key.data() + offset, key.data() + key.size());
  }

  /// Width of the whole character at \p offset of \p text, or 0 when none begins there: NUL, or a
  /// byte that begins no well-formed sequence.
  static constexpr std::size_t wholeCharWidth(std::string_view text, std::size_t offset) noexcept {
    const Character character = keyCharAt(text, offset);
    return character.value < kPastUnicode ? character.width : 0;
  }

  // The converter's side.

  NAMARI_HOT static Character charAt(const char *text, const char *end) noexcept {
    using utf8_detail::byteAt;
    using utf8_detail::payload;
    if (text == end)
      return {0, 0};
    // Inline, the characters that make up most text: ASCII, and three bytes led by E1-EC or
    // EE-EF, whose every value is well-formed once both continuation bytes are there.
    const unsigned lead = byteAt(text, 0);
    if (lead < 0x80 && lead != 0)
      return {lead, 1};
    if (const Character common = threeByteCharAt(text, end); common.width != 0)
      return common;
    const std::uint64_t packed = utf8_detail::packedCharAt(text, end);
    return {static_cast<unsigned>(packed), static_cast<unsigned>(packed >> 32)};
  }

  /// The character at \p text, which is not ASCII, when a run of characters that begin no key
  /// passes over it: one of three bytes (threeByteCharAt), which make up most Japanese text.
  NAMARI_HOT static Character passingCharAt(const char *text, const char *end) noexcept {
    return threeByteCharAt(text, end);
  }

  /// The character at \p text when it is one of three bytes led by E1-EC or EE-EF, whose every
  /// value is well-formed once both continuation bytes are there before \p end; width 0 when not.
  NAMARI_HOT static Character threeByteCharAt(const char *text, const char *end) noexcept {
    using utf8_detail::byteAt;
    using utf8_detail::payload;
    const unsigned lead = byteAt(text, 0);
    if (lead - 0xE1u < 0x0Fu && lead != 0xED && end - text >= 3 &&
        ((byteAt(text, 1) ^ 0x80u) | (byteAt(text, 2) ^ 0x80u)) < 0x40)
      return {(lead & 0x0Fu) << 12 | payload(byteAt(text, 1)) << 6 | payload(byteAt(text, 2)), 3};
    return {0, 0};
  }

  /// A key's character, read without checks: keys are well-formed, hold no NUL and are
  /// 0x00-terminated, so the terminator reads as 0.
  NAMARI_HOT static unsigned keyChar(const char *key) noexcept {
    using utf8_detail::byteAt;
    using utf8_detail::payload;
    const unsigned lead = byteAt(key, 0);
    if (lead < 0x80)
      return lead;
    if (lead < 0xE0)
      return (lead & 0x1Fu) << 6 | payload(byteAt(key, 1));
    if (lead < 0xF0)
      return (lead & 0x0Fu) << 12 | payload(byteAt(key, 1)) << 6 | payload(byteAt(key, 2));
    return (lead & 0x07u) << 18 | payload(byteAt(key, 1)) << 12 | payload(byteAt(key, 2)) << 6 |
           payload(byteAt(key, 3));
  }
};

} // namespace namari

#endif // NAMARI_PHRASES_UTF8_H
