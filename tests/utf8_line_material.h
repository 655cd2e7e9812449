// What UTF-8 test lines are made of. The randomized test and the fuzzer build their lines from the
// same kinds of material, so that both reach the same corners of the UTF-8 conversion.
#ifndef NAMARI_TESTS_UTF8_LINE_MATERIAL_H
#define NAMARI_TESTS_UTF8_LINE_MATERIAL_H

#include <cstdint>
#include <string>

namespace namari {

/// A kind of material. Its number is part of the fuzzer's input format: add kinds at the end.
enum class Utf8Material : unsigned {
  kKey,            ///< a key of kUtf8PhraseTable
  kKeyStart,       ///< a key cut after any byte but its last: a sequence cut short at the cut
  kKeyEnd,         ///< a key entered from any byte but its first: continuation bytes at the front
  kTableCharacter, ///< one character of a key or a replacement, kanji among them
  kHiragana,       ///< U+3041-U+3096
  kKanji,          ///< U+4E00-U+9FFF, of which code page 932 holds only some
  kFullStop,       ///< 。 U+3002, which ends many keys
  kAscii,          ///< printable ASCII
  kHalfWidthKatakana, ///< U+FF61-U+FF9F
  kControl,           ///< NUL, 0x01, tab, CR, 0x1A
  kNotInCp932,        ///< emoji, 𠮷 U+20BB7, combining marks U+0300-U+036F, the BOM U+FEFF
  kTwoForms,          ///< characters whose code page 932 form reads back as another character
  kAnyBmpCharacter,   ///< any code point up to U+FFFF but a surrogate
  kIllFormed,         ///< bytes that begin no well-formed sequence, of every kind
};

/// Number of kinds: every value below it is a Utf8Material.
inline constexpr unsigned kUtf8MaterialKinds = 14;

/// The UTF-8 bytes of \p codePoint, up to U+10FFFF; a surrogate gets the three bytes its value
/// would have.
std::string utf8Of(std::uint32_t codePoint);

/// Bytes of kind \p kind, \p choice picking among them; any value of \p choice is fine, and the
/// same one always gives the same bytes.
std::string utf8Material(Utf8Material kind, std::uint32_t choice);

} // namespace namari

#endif // NAMARI_TESTS_UTF8_LINE_MATERIAL_H
