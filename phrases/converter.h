// The longest-match converter: one line in, one converted line out, in Shift_JIS or in UTF-8.
#ifndef NAMARI_PHRASES_CONVERTER_H
#define NAMARI_PHRASES_CONVERTER_H

#include "dictionary.h"
#include "phrase_entry.h"
#include "phrase_table.h"
#include "utf16.h"
#include "utf8.h"
#include "utf8_phrase_table.h"

#include <cstddef>
#include <span>

namespace namari {

/// Converts the 0x00-terminated Shift_JIS \p line into \p out with the dictionary kPhraseTable.
///
/// At each character the replacement of the longest key that begins there is written and the key
/// is skipped; a character that begins no key is copied as it is. The line ends at its first 0x00
/// byte. A line that ends inside a partial key keeps its remaining bytes unchanged.
///
/// \p capacity is the size of \p out, terminator included; maxConvertedSize() gives a capacity that
/// always suffices. Should it still be too small, the line is ended before the first replacement or
/// character that does not fit, and nothing is written past \p out + \p capacity. A capacity of 0
/// writes nothing at all.
///
/// Returns the length of the converted line, its terminator excluded.
std::size_t convertLine(const char *line, char *out, std::size_t capacity) noexcept;

/// The same over \p table, which must keep the dictionary rules (isValidDictionary). Only its
/// first kLookupLimit entries can be found.
std::size_t convertLine(const char *line, char *out, std::size_t capacity,
                        std::span<const PhraseEntry> table) noexcept;

/// Size of an output buffer, terminator included, that holds the conversion of any line of
/// \p lineLength bytes under kPhraseTable.
constexpr std::size_t maxConvertedSize(std::size_t lineLength) noexcept {
  return maxConvertedLength(lineLength, kPhraseTableGrowth) + 1;
}

/// How far a conversion of UTF-8 text got.
struct Utf8Conversion {
  std::size_t read;    ///< bytes of the text converted
  std::size_t written; ///< bytes of output, the terminator excluded
};

/// How many bytes of UTF-8 text, from where a lookup starts, its outcome may depend on: no more
/// than the longest key, and the widest character past it to spare. The conversion of a character
/// depends on nothing further on.
inline constexpr std::size_t kUtf8Lookahead = maxKeyLength(kUtf8PhraseTable) + kMaxUtf8Width;

/// Converts UTF-8 text, the \p size bytes at \p text, with the dictionary kUtf8PhraseTable: the
/// same rules as convertLine, over UTF-8 characters (see utf8.h), except that the end of the line
/// stops a phrase as any other character does. Every byte counts as text, 0x00 included; the line
/// is what is given, without its line end.
///
/// With \p lineEnds the text is the whole rest of a line, and it is converted to its end. Without
/// it the line goes on past the text: the conversion stops before the first character whose
/// lookup could depend on what follows, which is within the last kUtf8Lookahead - 1 bytes, and
/// returns how far it read. Converting the rest later, from there, with more of the line after
/// it, gives what converting the whole line at once would give.
///
/// \p out and \p capacity as with convertLine: the output is followed by a 0x00 that is not
/// counted, maxUtf8ConvertedSize() always suffices, and with less room the conversion stops before
/// the first replacement or character that does not fit, having read only what it wrote.
Utf8Conversion convertUtf8(const char *text, std::size_t size, bool lineEnds, char *out,
                           std::size_t capacity) noexcept;

/// Size of an output buffer, terminator included, that holds the conversion of any \p length bytes
/// of UTF-8 text under kUtf8PhraseTable.
constexpr std::size_t maxUtf8ConvertedSize(std::size_t length) noexcept {
  return maxConvertedLength(length, kUtf8PhraseTableGrowth) + 1;
}

/// How far a conversion of UTF-16 text got, in units.
struct Utf16Conversion {
  std::size_t read;
  std::size_t written;
};

/// Converts the whole UTF-16 text of \p units units at \p text with the built-in pairs
/// (kUtf16PhraseTable) into the \p room units at \p out, without a terminator. The conversion is
/// that of the same text in UTF-8 by convertPiece, unit for unit, where a lone surrogate stands
/// as the three bytes UTF-8 would give it: a line end, a lone surrogate or any other unit no key
/// holds stops a phrase. With less room than the conversion needs it stops before the first
/// replacement or unit that does not fit, having read only what it wrote.
Utf16Conversion convertUtf16(const char16_t *text, std::size_t units, char16_t *out,
                             std::size_t room) noexcept;

// The library's side: text of either encoding, of a given length, into room without a terminator,
// with the built-in pairs or a dictionary made at run time (dictionary.h).

/// How many bytes of text, from where a lookup starts, its outcome may depend on (see
/// kUtf8Lookahead), with the built-in pairs of \p encoding.
constexpr std::size_t lookahead(TextEncoding encoding) noexcept {
  return encoding == TextEncoding::kUtf8 ? kUtf8Lookahead : maxKeyLength(kPhraseTable) + 2;
}

/// Growth of the built-in pairs of \p encoding.
constexpr Growth growth(TextEncoding encoding) noexcept {
  return encoding == TextEncoding::kUtf8 ? kUtf8PhraseTableGrowth : kPhraseTableGrowth;
}

/// The same for \p dictionary, which must be built-in or prepared.
inline std::size_t lookahead(const Dictionary &dictionary) noexcept {
  return dictionary.isBuiltin() ? lookahead(dictionary.encoding()) : dictionary.lookahead();
}
inline Growth growth(const Dictionary &dictionary) noexcept {
  return dictionary.isBuiltin() ? growth(dictionary.encoding()) : dictionary.growth();
}

/// The pairs of \p dictionary in its key order, which must be built-in or prepared.
inline std::span<const PhraseEntry> pairsOf(const Dictionary &dictionary) noexcept {
  return dictionary.isBuiltin() ? builtinPairs(dictionary.encoding()) : dictionary.pairs();
}

/// How far a conversion of a piece of a line got.
struct PieceConversion {
  std::size_t read;    ///< bytes of the text converted
  std::size_t written; ///< bytes of output
  bool full;           ///< it stopped because the next replacement or character did not fit
};

/// Converts the \p size bytes at \p text, all of one line and without its line end, into the
/// \p room bytes at \p out, with convertUtf8's rules in either encoding, and writes no
/// terminator. With \p lineEnds the text is the whole rest of the line; without it the conversion
/// stops within the last lookahead(dictionary) - 1 bytes, where what follows could change it. When
/// the room runs out first, \p full is set, and what was read is exactly what was written.
PieceConversion convertPiece(const Dictionary &dictionary, const char *text, std::size_t size,
                             bool lineEnds, char *out, std::size_t room) noexcept;

/// The same, but the room never runs out: the conversion is counted in full and its first
/// \p room bytes are written. Returns the length of the whole conversion.
std::size_t measurePiece(const Dictionary &dictionary, const char *text, std::size_t size,
                         char *out, std::size_t room) noexcept;

/// A phrase that the conversion of a line replaces.
struct FoundPhrase {
  std::size_t offset;       ///< where its key begins in the text
  const PhraseEntry *entry; ///< the entry whose replacement is written
};

/// The first phrase that the conversion of the \p size bytes at \p text replaces, where the text
/// is all of a line from where a lookup begins (\p lineEnds), or a piece of it, whose last
/// lookahead(dictionary) - 1 bytes are then not looked at. When none is found, entry is null and
/// offset is where the next lookup would begin.
FoundPhrase findPhrase(const Dictionary &dictionary, const char *text, std::size_t size,
                       bool lineEnds) noexcept;

// UTF-16 text with a UTF-8 dictionary that is built-in or prepared (Dictionary::prepare, and
// Dictionary::prepareUtf16 for findPhraseUtf16). Text and output are the bytes of 16-bit units in
// the machine's byte order, counted in units. The conversion is that of the same text in UTF-8,
// unit for unit: a surrogate pair is the character it stands for, and a lone surrogate, like a line
// end, stops a phrase, as an ill-formed byte does in UTF-8.

/// Converts the text of \p units units at \p text into the \p room units at \p out (see
/// convertPiece, counted in units, with the text's end as its line's), making lookups only before
/// the unit \p decided: all of the text when it is \p units; before the units whose conversion may
/// depend on what follows the text when it stands back far enough (see text.h).
PieceConversion convertUtf16Text(const Dictionary &dictionary, const char *text, std::size_t units,
                                 std::size_t decided, char *out, std::size_t room) noexcept;

/// The same, counted in full: its first \p room units are written. Returns its length in units.
std::size_t measureUtf16Text(const Dictionary &dictionary, const char *text, std::size_t units,
                             char *out, std::size_t room) noexcept;

/// A phrase that the conversion of UTF-16 text replaces.
struct Utf16Phrase {
  std::size_t offset;           ///< in units from the start of the text
  std::size_t units;            ///< of the phrase
  std::string_view replacement; ///< in UTF-16, as bytes; it outlives the call
  bool found;
};

/// The first phrase that the conversion replaces at or after the unit \p from, which is where a
/// lookup begins; found is false when none is left.
Utf16Phrase findPhraseUtf16(const Dictionary &dictionary, const char *text, std::size_t units,
                            std::size_t from) noexcept;

} // namespace namari

#endif // NAMARI_PHRASES_CONVERTER_H
