// The reference converter: the longest-match conversion written for clarity, not speed.
//
// It is the oracle that convertLine is held to in the randomized tests and the fuzzers, so it
// shares no code with the converter: it tries every key at every character boundary.
#ifndef NAMARI_TESTS_REFERENCE_CONVERTER_H
#define NAMARI_TESTS_REFERENCE_CONVERTER_H

#include "phrase_entry.h"
#include "phrase_table.h"

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace namari {

/// What a line that ends inside a partial key does at its end: namari's lines keep the rest as it
/// is; the library's and namari-utf8's treat the end as any other character that continues no
/// key, so the longest key that fits wholly inside the line is taken there.
enum class AtLineEnd { kKeepsRest, kStopsPhrase };

/// The pieces that \p line converts into under \p table, in order: the replacement of each key
/// found, each character copied because it begins no key, and the rest of a line that ends inside
/// a partial key. The line ends at its first 0x00 byte, or at the end of the view.
///
/// At each character boundary the longest findable key that the rest of the line starts with is
/// taken (among equal keys, the one at the highest position). Findable are the phrase entries
/// ahead of the first empty key and below kLookupLimit. Failing that, a rest that is made of whole
/// characters and is a proper prefix of a findable key is copied whole and ends the line (with
/// AtLineEnd::kKeepsRest only); otherwise one character is copied: two bytes for a lead byte,
/// unless the line ends after it.
std::vector<std::string> referencePieces(std::string_view line,
                                         std::span<const PhraseEntry> table = kPhraseTable,
                                         AtLineEnd atEnd = AtLineEnd::kKeepsRest);

/// One step of a conversion: the piece it writes and how many bytes of the line it reads.
struct ReferenceStep {
  std::string piece;
  std::size_t read;
};

/// The steps that give referencePieces(), in order. What they read adds up to the length of the
/// line up to its first 0x00 byte.
std::vector<ReferenceStep> referenceSteps(std::string_view line,
                                          std::span<const PhraseEntry> table = kPhraseTable,
                                          AtLineEnd atEnd = AtLineEnd::kKeepsRest);

/// The pieces of \p steps, in order.
std::vector<std::string> piecesOf(std::span<const ReferenceStep> steps);

/// The leading steps of \p steps whose pieces fit ahead of the terminator in an output buffer of
/// \p capacity bytes, all of them by default, as one step: their pieces joined, and what they read
/// together.
ReferenceStep joinSteps(std::span<const ReferenceStep> steps,
                        std::size_t capacity = std::numeric_limits<std::size_t>::max());

/// \p pieces joined: as many leading ones as fit ahead of the terminator in an output buffer of
/// \p capacity bytes, and all of them by default. With a capacity of 0 or 1 nothing fits.
std::string joinPieces(std::span<const std::string> pieces,
                       std::size_t capacity = std::numeric_limits<std::size_t>::max());

/// The converted line: all of referencePieces() joined.
std::string referenceConvert(std::string_view line,
                             std::span<const PhraseEntry> table = kPhraseTable,
                             AtLineEnd atEnd = AtLineEnd::kKeepsRest);

/// What convertLine leaves in an output buffer of \p capacity bytes, terminator excluded: the
/// longest run of leading pieces that fits ahead of the terminator.
std::string referenceConvertWithin(std::string_view line, std::size_t capacity,
                                   std::span<const PhraseEntry> table = kPhraseTable);

} // namespace namari

#endif // NAMARI_TESTS_REFERENCE_CONVERTER_H
