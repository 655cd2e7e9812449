// One character of text as the converter sees it, whatever the encoding.
#ifndef NAMARI_PHRASES_CHARACTER_H
#define NAMARI_PHRASES_CHARACTER_H

#include <cstddef>

namespace namari {

/// A character's value and its width in bytes. Values are compared as unsigned numbers, and their
/// order is the dictionary's key order. Value 0 is the end of the text.
struct Character {
  unsigned value;
  unsigned width;
};

/// The converter's side of an encoding whose lines are the bytes up to a given end, any byte
/// included: where lookups go on, what is left of a line, and how much a character that begins no
/// key takes.
struct TextOfLength {
  /// The end of a line stops a phrase as any other character does: no rest is kept unconverted.
  static constexpr bool kKeepsRestAtLineEnd = false;

  /// Whether a lookup begins at \p text: anywhere before \p stop, which is the end of the line or,
  /// when only the start of a line is at hand, the last place whose lookup it decides.
  static bool continues(const char *text, const char *stop) noexcept { return text < stop; }
  static std::size_t restLength(const char *text, const char *end) noexcept {
    return static_cast<std::size_t>(end - text);
  }
  /// Whether \p size bytes from \p text lie inside the line, to be compared with a key.
  static bool holds(const char *text, const char *end, std::size_t size) noexcept {
    return size <= static_cast<std::size_t>(end - text);
  }
  static std::size_t noMatchWidth(const char * /*text*/, Character first) noexcept {
    return first.width;
  }
};

} // namespace namari

#endif // NAMARI_PHRASES_CHARACTER_H
