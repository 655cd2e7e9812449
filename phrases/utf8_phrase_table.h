// kUtf8PhraseTable: the dictionary in force, in UTF-8.
//
// It is made while the program is compiled from the text columns of phrase_table.def, the same
// lines that give kPhraseTable its code page 932 bytes, so the two can never disagree on a phrase.
// Only the order is its own: code point order differs from code page 932 order (下 U+4E0B comes
// before 以 U+4EE5 here, after it there), and the converter needs each table in its own key order.
#ifndef NAMARI_PHRASES_UTF8_PHRASE_TABLE_H
#define NAMARI_PHRASES_UTF8_PHRASE_TABLE_H

#include "phrase_entry.h"
#include "utf8.h"

#include <array>
#include <iterator>
#include <string_view>

namespace namari {

namespace utf8_table_detail {

// The text columns, in the file's order.
inline constexpr PhraseEntry kTextColumns[] = {
#define NAMARI_PHRASE(keyText, replacementText, key, replacement) {keyText, replacementText},
#include "phrase_table.def"
#undef NAMARI_PHRASE
};

} // namespace utf8_table_detail

// The text columns sorted into key order, then the terminator entry.
inline constexpr auto kUtf8PhraseTable = sortedWithTerminator(
    utf8_table_detail::kTextColumns,
    [](const PhraseEntry &a, const PhraseEntry &b) { return compareKeys<Utf8>(a.key, b.key) > 0; },
    PhraseEntry{"", ""});

// The text columns are UTF-8 only if the compiler takes the source as UTF-8 and keeps it so in
// narrow string literals (GCC's and Clang's default, MSVC's /utf-8).
static_assert(std::string_view("\u3042") == "\xe3\x81\x82" &&
                  std::string_view(utf8_table_detail::kTextColumns[0].key) ==
                      "\xe3\x81\x82\xe3\x81\xbb",
              "the text columns must compile to UTF-8 (with MSVC, pass /utf-8)");
static_assert(std::size(kUtf8PhraseTable) == 148, "the dictionary holds 147 phrase pairs");
static_assert(endsWithTerminator(kUtf8PhraseTable), "the terminator entry must be last and alone");
static_assert(keysInOrder<Utf8>(kUtf8PhraseTable), "keys must stand in code point order");
static_assert(stringsAreWholeCharacters<Utf8>(kUtf8PhraseTable),
              "a text column is not well-formed UTF-8 or holds a NUL");
static_assert(replacementsNonEmpty(kUtf8PhraseTable), "a phrase entry has an empty replacement");
static_assert(isValidDictionary<Utf8>(kUtf8PhraseTable));

/// Growth of kUtf8PhraseTable: 30 bytes for the 9-byte key "ったし", as in code page 932.
inline constexpr Growth kUtf8PhraseTableGrowth = maxGrowth(kUtf8PhraseTable);
static_assert(kUtf8PhraseTableGrowth.numerator == 30 && kUtf8PhraseTableGrowth.denominator == 9);

} // namespace namari

#endif // NAMARI_PHRASES_UTF8_PHRASE_TABLE_H
