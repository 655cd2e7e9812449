// The dictionary text format: one pair a line, the phrase, one TAB, the replacement.
//
// The replacement is everything after the first TAB up to the line end, so it may be empty and may
// hold spaces and TABs. Lines end with LF or CR LF, and the last may lack its LF. Empty lines and
// lines whose first byte is '#' are skipped, and so is a UTF-8 byte order mark at the start of a
// UTF-8 text. Line ends are found byte by byte in either encoding, as the conversion finds them.
#ifndef NAMARI_PHRASES_DICTIONARY_TEXT_H
#define NAMARI_PHRASES_DICTIONARY_TEXT_H

#include "dictionary.h"

#include <cstddef>
#include <string_view>

namespace namari {

/// Reads the pairs of a dictionary text one by one, checking each line.
class DictionaryText {
public:
  DictionaryText(TextEncoding encoding, std::string_view text) noexcept;

  /// Reads the next pair into \p phrase and \p replacement. False at the end of the text, and at a
  /// wrong line, when reason() tells what is wrong and line() where.
  bool next(std::string_view &phrase, std::string_view &replacement) noexcept;

  /// The 1-based number of the line last read.
  [[nodiscard]] std::size_t line() const noexcept { return line_; }
  /// What is wrong with that line, or null.
  [[nodiscard]] const char *reason() const noexcept { return reason_; }
  /// Goes on past a wrong line: the next call of next() reads the line after it.
  void skipWrongLine() noexcept { reason_ = nullptr; }

private:
  TextEncoding encoding_;
  std::string_view rest_;
  std::size_t line_ = 0;
  const char *reason_ = nullptr;
};

/// What loading a dictionary text came to.
struct LoadResult {
  std::size_t pairs = 0;        ///< pairs added
  std::size_t line = 0;         ///< the wrong line, or 0
  const char *reason = nullptr; ///< what is wrong with it; null when all was added
  bool outOfMemory = false;     ///< memory ran out: nothing was added
};

/// Why \p text, which holds a wrong line, most likely went wrong as a whole: it looks like UTF-16,
/// or, for UTF-8, like Shift_JIS. Null when it looks like neither.
const char *encodingMistake(TextEncoding encoding, std::string_view text) noexcept;

/// Adds every pair of \p text to \p dictionary, in order, or, when a line is wrong or memory runs
/// out, none. The reason of a wrong line is encodingMistake's when it has one.
LoadResult loadDictionaryText(Dictionary &dictionary, std::string_view text) noexcept;

} // namespace namari

#endif // NAMARI_PHRASES_DICTIONARY_TEXT_H
