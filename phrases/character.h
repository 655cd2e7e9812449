// One character of text as the converter sees it, whatever the encoding.
#ifndef NAMARI_PHRASES_CHARACTER_H
#define NAMARI_PHRASES_CHARACTER_H

#include <cstddef>

// NAMARI_HOT: the converter's inner loop and what it calls, inlined whatever the compiler's own
// estimate of their size, so that a build for size (the WebAssembly module) keeps the loop free of
// calls as a build for speed does. NAMARI_COLD: kept out of line.
#if defined(__GNUC__) || defined(__clang__)
#define NAMARI_HOT inline __attribute__((always_inline))
#define NAMARI_COLD __attribute__((noinline))
#elif defined(_MSC_VER)
#define NAMARI_HOT __forceinline
#define NAMARI_COLD __declspec(noinline)
#else
#define NAMARI_HOT inline
#define NAMARI_COLD
#endif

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
  NAMARI_HOT static bool continues(const char *text, const char *stop) noexcept {
    return text < stop;
  }
  static std::size_t restLength(const char *text, const char *end) noexcept {
    return static_cast<std::size_t>(end - text);
  }
  /// Whether \p size bytes from \p text lie inside the line, to be compared with a key.
  static bool holds(const char *text, const char *end, std::size_t size) noexcept {
    return size <= static_cast<std::size_t>(end - text);
  }
  NAMARI_HOT static std::size_t noMatchWidth(const char * /*text*/, Character first) noexcept {
    return first.width;
  }
};

} // namespace namari

#endif // NAMARI_PHRASES_CHARACTER_H
