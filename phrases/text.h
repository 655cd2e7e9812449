// Whole texts: lines split at LF, converted one after another, at once or fed in pieces.
//
// An LF ends a line, and a CR directly before it belongs to the line end, which goes out as it
// came in. Every other byte is text of the line, and phrases never span lines. The last line of a
// text needs no line end.
#ifndef NAMARI_PHRASES_TEXT_H
#define NAMARI_PHRASES_TEXT_H

#include "converter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace namari {

/// How far a conversion of text got.
struct TextConversion {
  std::size_t read;    ///< bytes of the text converted
  std::size_t written; ///< bytes of output
  bool full;           ///< it stopped because the room ran out
};

/// Converts the \p size bytes at \p text, which begin where a lookup begins (a line's start, or
/// where an earlier call stopped), into the \p room bytes at \p out. With \p textEnds the text's
/// end ends its last line and all of it is converted; without it the last line goes on past the
/// text, and its last few bytes (fewer than lookahead(dictionary)) are left for later. Stops early,
/// with \p full, when the next replacement, character or line end does not fit.
TextConversion convertText(const Dictionary &dictionary, const char *text, std::size_t size,
                           bool textEnds, char *out, std::size_t room) noexcept;

/// A unit of UTF-16 text as callers hold it: namari_utf16.
using Utf16Unit = std::uint_least16_t;

/// convertText for UTF-16 text with a UTF-8 dictionary that is built-in or prepared, in units
/// (\p size, \p room and the counts returned). Without \p textEnds, every unit up to the last line
/// end is converted, and of the units after it, the last few (fewer than lookahead(dictionary)) are
/// left for later: a high surrogate among them waits for its partner.
TextConversion convertText(const Dictionary &dictionary, const Utf16Unit *text, std::size_t size,
                           bool textEnds, Utf16Unit *out, std::size_t room) noexcept;

/// The length of the whole conversion of a text. Writes its first min(length, capacity) bytes to
/// \p out, and nothing past \p out + \p capacity.
std::size_t convertWhole(const Dictionary &dictionary, const char *text, std::size_t size,
                         char *out, std::size_t capacity) noexcept;

/// The longest conversion of \p size bytes of text, or false when that would not fit a size_t.
bool maxConvertedLength(const Dictionary &dictionary, std::size_t size,
                        std::size_t &length) noexcept;
/// The same for text that grows by \p by, in any unit.
bool maxConvertedLength(std::size_t size, Growth by, std::size_t &length) noexcept;

/// The first phrase that the conversion of the \p size bytes at \p text replaces at or after
/// \p from, which is where a lookup begins: 0, or the end of a phrase found before. Its offset
/// counts from \p text; entry is null when no phrase is left.
FoundPhrase findNextPhrase(const Dictionary &dictionary, const char *text, std::size_t size,
                           std::size_t from) noexcept;

/// A conversion fed in pieces, of text whose units are \p Unit: bytes of the dictionary's encoding
/// (char), or UTF-16 (Utf16Unit) with a UTF-8 dictionary. It holds only the few units of the
/// current line whose conversion depends on what comes next: fewer than lookahead(dictionary).
template <typename Unit> class BasicTextStream {
public:
  /// The units of memory that a stream of \p dictionary, which is built-in or prepared, needs
  /// beside itself.
  static std::size_t memoryFor(const Dictionary &dictionary) noexcept {
    return 3 * heldFor(dictionary) + 2;
  }

  /// A stream of \p dictionary, which must outlive it and not change while it lives, with the
  /// memoryFor(dictionary) units at \p memory, which it uses until it is gone.
  BasicTextStream(const Dictionary &dictionary, Unit *memory) noexcept
      : dictionary_(&dictionary), maxHeld_(heldFor(dictionary)), heldUnits_(memory),
        staged_(memory + maxHeld_) {}

  /// Converts what it can of [\p in, \p in + \p inLeft) into [\p out, \p out + \p outLeft) and
  /// advances all four past what it took and wrote. False when the room ran out before the input.
  bool convert(const Unit *&in, std::size_t &inLeft, Unit *&out, std::size_t &outLeft) noexcept;

  /// Converts what waits as the end of the text and starts a new one. False when the room ran
  /// out first; what was not written still waits.
  bool finish(Unit *&out, std::size_t &outLeft) noexcept;

  /// Drops what waits and starts a new text.
  void reset() noexcept { held_ = 0; }

  /// The most units a stream of \p dictionary ever holds. In UTF-16 the figure of UTF-8 serves:
  /// a key has no more units than bytes.
  static std::size_t heldFor(const Dictionary &dictionary) noexcept {
    return lookahead(dictionary) - 1;
  }

  /// The most units a stream of the built-in pairs of either encoding ever holds.
  static constexpr std::size_t kMaxBuiltinHeld =
      std::max(lookahead(TextEncoding::kUtf8), lookahead(TextEncoding::kCp932)) - 1;

private:
  const Dictionary *dictionary_;
  std::size_t maxHeld_;
  // heldUnits_[0, held_): the last units of the current line, not converted yet; maxHeld_ units.
  Unit *heldUnits_;
  // Room for the held units and the start of the next piece side by side: 2 * maxHeld_ + 2 units.
  Unit *staged_;
  std::size_t held_ = 0;
};

/// A stream of bytes in the dictionary's encoding.
using TextStream = BasicTextStream<char>;
/// A stream of UTF-16 text.
using Utf16TextStream = BasicTextStream<Utf16Unit>;

extern template class BasicTextStream<char>;
extern template class BasicTextStream<Utf16Unit>;

} // namespace namari

#endif // NAMARI_PHRASES_TEXT_H
