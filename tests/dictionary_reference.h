// The reference for dictionaries of the caller's own: the contract of namari_dictionary written
// for clarity, not speed, sharing no code with the library.
//
// Pairs go into an ordered map, a later pair replacing an earlier one with the same phrase. A text
// is split into lines at LF, a CR directly before the LF going with the line end; in each line,
// at each character, the longest phrase of the map that the rest of the line starts with is
// replaced, and otherwise the character is copied. The end of a line stops a phrase as any other
// character does.
#ifndef NAMARI_TESTS_DICTIONARY_REFERENCE_H
#define NAMARI_TESTS_DICTIONARY_REFERENCE_H

#include <namari/namari.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace namari {

/// The pairs of a dictionary, by phrase.
using ReferencePairs = std::map<std::string, std::string>;

/// The built-in pairs of \p encoding, as the library lists them.
ReferencePairs builtinReferencePairs(namari_encoding encoding);

/// The width of the character at the start of \p rest, the rest of a line: a well-formed UTF-8
/// sequence, or in code page 932 two bytes from a lead byte that has a byte after it in the line;
/// otherwise 1.
std::size_t referenceCharWidth(namari_encoding encoding, std::string_view rest);

/// The conversion of \p text under \p pairs.
std::string referenceConvertText(namari_encoding encoding, const ReferencePairs &pairs,
                                 std::string_view text);

/// A phrase that the conversion replaces.
struct ReferenceMatch {
  std::size_t line;   ///< from 1
  std::size_t column; ///< from 1, in characters as referenceCharWidth() takes them
  std::string phrase;
  std::string replacement;

  bool operator==(const ReferenceMatch &) const = default;
};

/// The phrases that the conversion of \p text under \p pairs replaces, in order.
std::vector<ReferenceMatch> referenceMatches(namari_encoding encoding, const ReferencePairs &pairs,
                                             std::string_view text);

} // namespace namari

#endif // NAMARI_TESTS_DICTIONARY_REFERENCE_H
