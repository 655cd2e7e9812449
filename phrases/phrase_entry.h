// The dictionary's record and the rules every dictionary must keep.
//
// A dictionary is an array of PhraseEntry in key order, closed by a terminator entry whose key and
// replacement are both empty. The converter relies on these rules and checks none of them while it
// runs; the checks below let a table prove them at compile time (static_assert) or in a test. Its
// strings are in one encoding, Shift_JIS unless the checks are told otherwise (ShiftJis, Utf8).
#ifndef NAMARI_PHRASES_PHRASE_ENTRY_H
#define NAMARI_PHRASES_PHRASE_ENTRY_H

#include "character.h"
#include "sjis.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace namari {

/// One phrase pair. Both strings are in the dictionary's encoding and must be 0x00-terminated in
/// memory (string literals are): the converter reads a key's terminator as its end.
struct PhraseEntry {
  std::string_view key;
  std::string_view replacement;
};

/// The first-character scan looks at no more than this many positions, so only entries at
/// positions below it can ever be found.
inline constexpr std::size_t kLookupLimit = 5000;

/// Key order: character by character by character value, the first difference deciding, a key
/// that is a prefix of another first. In Shift_JIS it differs from byte order only where a key
/// holds a one-byte character 0xA0-0xDF; in UTF-8 it is code point order, which is byte order.
template <typename Encoding = ShiftJis>
constexpr int compareKeys(std::string_view a, std::string_view b) noexcept {
  std::size_t offset = 0;
  for (;;) {
    const Character ca = Encoding::keyCharAt(a, offset);
    const Character cb = Encoding::keyCharAt(b, offset);
    if (ca.value != cb.value)
      return ca.value < cb.value ? -1 : 1;
    if (ca.value == 0)
      return 0;
    offset += ca.width;
  }
}

/// True when \p text is a run of whole characters: in Shift_JIS no lead byte without its second
/// byte, in UTF-8 only well-formed sequences, and in either no 0x00 byte.
template <typename Encoding = ShiftJis>
constexpr bool isWholeCharacters(std::string_view text) noexcept {
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t width = Encoding::wholeCharWidth(text, offset);
    if (width == 0)
      return false;
    offset += width;
  }
  return true;
}

/// The terminator entry is last, and no other entry has an empty key.
constexpr bool endsWithTerminator(std::span<const PhraseEntry> table) noexcept {
  if (table.empty() || !table.back().key.empty() || !table.back().replacement.empty())
    return false;
  for (std::size_t i = 0; i + 1 < table.size(); ++i)
    if (table[i].key.empty())
      return false;
  return true;
}

/// The phrase entries stand in non-decreasing key order.
template <typename Encoding = ShiftJis>
constexpr bool keysInOrder(std::span<const PhraseEntry> table) noexcept {
  for (std::size_t i = 1; i + 1 < table.size(); ++i)
    if (compareKeys<Encoding>(table[i - 1].key, table[i].key) > 0)
      return false;
  return true;
}

/// Every key and replacement is made of whole characters.
template <typename Encoding = ShiftJis>
constexpr bool stringsAreWholeCharacters(std::span<const PhraseEntry> table) noexcept {
  return std::all_of(table.begin(), table.end(), [](const PhraseEntry &entry) {
    return isWholeCharacters<Encoding>(entry.key) && isWholeCharacters<Encoding>(entry.replacement);
  });
}

/// No phrase entry has an empty replacement.
constexpr bool replacementsNonEmpty(std::span<const PhraseEntry> table) noexcept {
  for (std::size_t i = 0; i + 1 < table.size(); ++i)
    if (table[i].replacement.empty())
      return false;
  return true;
}

/// All of the rules a dictionary must keep, capacity included.
template <typename Encoding = ShiftJis>
constexpr bool isValidDictionary(std::span<const PhraseEntry> table) noexcept {
  return endsWithTerminator(table) && table.size() - 1 <= kLookupLimit &&
         keysInOrder<Encoding>(table) && stringsAreWholeCharacters<Encoding>(table);
}

/// \p entries in key order, followed by \p terminator: sorted by an insertion sort, which is
/// stable, so that entries with equal keys keep their order, and with it which one the converter
/// takes. \p after(a, b) tells whether a's key comes after b's.
template <typename Entry, std::size_t kCount, typename After>
constexpr std::array<Entry, kCount + 1> sortedWithTerminator(const Entry (&entries)[kCount],
                                                             After after, Entry terminator) {
  std::array<Entry, kCount + 1> table{};
  std::size_t count = 0;
  for (const Entry &entry : entries) {
    std::size_t at = count++;
    for (; at > 0 && after(table[at - 1], entry); --at)
      table[at] = table[at - 1];
    table[at] = entry;
  }
  table[count] = terminator;
  return table;
}

/// The longest key, in bytes.
constexpr std::size_t maxKeyLength(std::span<const PhraseEntry> table) noexcept {
  std::size_t longest = 0;
  for (const PhraseEntry &entry : table)
    longest = std::max(longest, entry.key.size());
  return longest;
}

/// The largest factor by which a dictionary can lengthen text: the greatest ratio of replacement
/// length to key length, and never less than 1, since unmatched text is copied as it is.
struct Growth {
  std::size_t numerator;
  std::size_t denominator;
};

/// \p growth, or the growth of a pair whose replacement and key take \p replacement and \p key
/// bytes where that is greater.
constexpr Growth greaterGrowth(Growth growth, std::size_t replacement, std::size_t key) noexcept {
  // replacement / key > numerator / denominator, without division
  return replacement * growth.denominator > growth.numerator * key ? Growth{replacement, key}
                                                                   : growth;
}

/// Over \p table, entries with a key and a replacement in any one encoding, up to the first
/// empty key.
template <typename Entry> constexpr Growth maxGrowthOf(std::span<const Entry> table) noexcept {
  Growth best{1, 1};
  for (const Entry &entry : table) {
    if (entry.key.empty())
      break;
    best = greaterGrowth(best, entry.replacement.size(), entry.key.size());
  }
  return best;
}

constexpr Growth maxGrowth(std::span<const PhraseEntry> table) noexcept {
  return maxGrowthOf(table);
}

/// The longest converted line, terminator excluded, that a line of \p length bytes can give
/// under a dictionary whose growth is \p growth: length * growth, rounded up.
constexpr std::size_t maxConvertedLength(std::size_t length, Growth growth) noexcept {
  const std::size_t whole = length / growth.denominator;
  const std::size_t rest = length % growth.denominator;
  return whole * growth.numerator +
         (rest * growth.numerator + growth.denominator - 1) / growth.denominator;
}

} // namespace namari

#endif // NAMARI_PHRASES_PHRASE_ENTRY_H
