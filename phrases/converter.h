// The longest-match converter: one input line in, one converted line out.
#ifndef NAMARI_PHRASES_CONVERTER_H
#define NAMARI_PHRASES_CONVERTER_H

#include "phrase_entry.h"
#include "phrase_table.h"

#include <cstddef>
#include <span>

namespace namari {

/// Converts the 0x00-terminated \p line into \p out with the dictionary kPhraseTable.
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

} // namespace namari

#endif // NAMARI_PHRASES_CONVERTER_H
