// kPhraseTable: the dictionary in force. Its content lives in phrase_table.def.
#ifndef NAMARI_PHRASES_PHRASE_TABLE_H
#define NAMARI_PHRASES_PHRASE_TABLE_H

#include "phrase_entry.h"

#include <iterator>

namespace namari {

inline constexpr PhraseEntry kPhraseTable[] = {
#define NAMARI_PHRASE(keyText, replacementText, key, replacement) {key, replacement},
#include "phrase_table.def"
#undef NAMARI_PHRASE
    {"", ""}, // terminator entry
};

/// Number of phrase entries; the terminator entry stands at this position.
inline constexpr std::size_t kPhraseCount = std::size(kPhraseTable) - 1;

static_assert(kPhraseCount == 147, "the dictionary holds 147 phrase pairs");
static_assert(endsWithTerminator(kPhraseTable), "the terminator entry must be last and alone");
static_assert(keysInOrder(kPhraseTable), "keys must stand in key order");
static_assert(stringsAreWholeCharacters(kPhraseTable), "a string ends inside a character");
static_assert(replacementsNonEmpty(kPhraseTable), "a phrase entry has an empty replacement");
static_assert(kPhraseCount <= kLookupLimit, "entries past the lookup limit could never be found");
static_assert(isValidDictionary(kPhraseTable));

/// Growth of kPhraseTable: 20 bytes for the 6-byte key "ったし".
inline constexpr Growth kPhraseTableGrowth = maxGrowth(kPhraseTable);
static_assert(kPhraseTableGrowth.numerator == 20 && kPhraseTableGrowth.denominator == 6);

} // namespace namari

#endif // NAMARI_PHRASES_PHRASE_TABLE_H
