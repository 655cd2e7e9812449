// Where the conversion replaces phrases: each replaced phrase of one input after another, with its
// line and column, for namari-utf8's --matches and --stats.
//
// Lines are those of the conversion: an LF ends a line, a CR directly before it belongs to the line
// end, and the end of an input ends its last line. A line is never held whole: what has arrived of
// it is searched as far as the rest cannot change the result, which is the longest phrase of the
// dictionary away from its end, so lines of any length take the same memory.
#ifndef NAMARI_FILTER_MATCH_SCANNER_H
#define NAMARI_FILTER_MATCH_SCANNER_H

#include <namari/namari.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace namari {

/// One replaced phrase.
struct FoundMatch {
  std::size_t line;             ///< from 1 in each input
  std::size_t column;           ///< from 1, in characters; 0 when columns are not counted
  std::string_view phrase;      ///< the input's bytes, which are the dictionary's phrase
  std::string_view replacement; ///< in the dictionary
};

/// Called for each replaced phrase, in input order; \p match's views last until it returns.
using MatchFn = void (*)(void *context, const FoundMatch &match);

/// A width in characters: a well-formed UTF-8 sequence is one, and so is each byte that begins
/// none, as in the conversion.
std::size_t countCharacters(std::string_view text) noexcept;

/// Finds the phrases that \p dictionary replaces in text fed in pieces of any sizes.
class MatchScanner {
public:
  /// Scans with \p dictionary, a NAMARI_UTF8 dictionary that must outlive the scanner and not
  /// change while it lives, and hands each match to \p found. \p columns: count the columns.
  /// \p searchStep: how many bytes of an unfinished line wait before they are searched, beyond the
  /// longest phrase (small values are for tests). Throws std::bad_alloc when the memory for the
  /// longest line piece cannot be had.
  MatchScanner(const namari_dictionary *dictionary, MatchFn found, void *context, bool columns,
               std::size_t searchStep = kSearchStep);

  /// Scans the next \p size bytes of the input.
  void feed(const char *text, std::size_t size);

  /// Ends the input, and with it its last line; the next byte fed begins line 1 of a new input.
  void end();

  static constexpr std::size_t kSearchStep = std::size_t{64} * 1024;

private:
  /// Reports the matches in \p text, a piece of the line that begins at a place where the
  /// conversion stands between phrases and characters. \p lineEnds: the line ends with it.
  /// Returns how much of \p text is done with: all of it when the line ends, otherwise up to a
  /// place as far on where the conversion stands between phrases and characters, before which
  /// nothing can change with what follows.
  std::size_t scan(std::string_view text, bool lineEnds);

  const namari_dictionary *dictionary_;
  MatchFn found_;
  void *context_;
  bool columns_;
  std::size_t searchStep_;
  std::size_t reach_ = 4; // bytes from a place that decide what is found there
  std::string pending_;   // the line's bytes from the place the search stands
  std::size_t line_ = 1;
  std::size_t column_ = 0; // characters of the line before pending_
};

} // namespace namari

#endif // NAMARI_FILTER_MATCH_SCANNER_H
