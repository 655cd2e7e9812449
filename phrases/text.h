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
/// text, and its last few bytes (fewer than lookahead(encoding)) are left for later. Stops early,
/// with \p full, when the next replacement, character or line end does not fit.
TextConversion convertText(TextEncoding encoding, const char *text, std::size_t size, bool textEnds,
                           char *out, std::size_t room) noexcept;

/// The length of the whole conversion of a text. Writes its first min(length, capacity) bytes to
/// \p out, and nothing past \p out + \p capacity.
std::size_t convertWhole(TextEncoding encoding, const char *text, std::size_t size, char *out,
                         std::size_t capacity) noexcept;

/// The longest conversion of \p size bytes of text, or false when that would not fit a size_t.
bool maxConvertedLength(TextEncoding encoding, std::size_t size, std::size_t &length) noexcept;

/// The first phrase that the conversion of the \p size bytes at \p text replaces at or after
/// \p from, which is where a lookup begins: 0, or the end of a phrase found before. Its offset
/// counts from \p text; entry is null when no phrase is left.
FoundPhrase findNextPhrase(TextEncoding encoding, const char *text, std::size_t size,
                           std::size_t from) noexcept;

/// A conversion fed in pieces. It holds only the few bytes of the current line whose conversion
/// depends on what comes next.
class TextStream {
public:
  explicit TextStream(TextEncoding encoding) noexcept : encoding_(encoding) {}

  /// Converts what it can of [\p in, \p in + \p inLeft) into [\p out, \p out + \p outLeft) and
  /// advances all four past what it took and wrote. False when the room ran out before the input.
  bool convert(const char *&in, std::size_t &inLeft, char *&out, std::size_t &outLeft) noexcept;

  /// Converts what waits as the end of the text and starts a new one. False when the room ran
  /// out first; what was not written still waits.
  bool finish(char *&out, std::size_t &outLeft) noexcept;

  /// Drops what waits and starts a new text.
  void reset() noexcept { held_ = 0; }

  /// The most bytes a stream of either encoding ever holds.
  static constexpr std::size_t kMaxHeld =
      std::max(lookahead(TextEncoding::kUtf8), lookahead(TextEncoding::kCp932)) - 1;

private:
  TextEncoding encoding_;
  // heldBytes_[0, held_): the last bytes of the current line, not converted yet.
  char heldBytes_[kMaxHeld]{};
  std::size_t held_ = 0;
};

} // namespace namari

#endif // NAMARI_PHRASES_TEXT_H
