// The reference converter for UTF-8 text: the code page 932 reference converter, seen through the
// C library's character set converter (iconv).
//
// It is the oracle that convertUtf8 is held to, and it shares neither code nor the UTF-8 dictionary
// with it: a line is taken to code page 932, converted there by referenceSteps() over kPhraseTable,
// and taken back. Only tests and fuzzers use it; the program never depends on iconv.
#ifndef NAMARI_TESTS_UTF8_REFERENCE_CONVERTER_H
#define NAMARI_TESTS_UTF8_REFERENCE_CONVERTER_H

#include "reference_converter.h"

#include <string>
#include <string_view>
#include <vector>

namespace namari {

/// The length of the well-formed UTF-8 sequence that \p rest starts with (Unicode's Table 3-7), or
/// 0 when none does. \p rest must not be empty.
std::size_t wellFormedLength(std::string_view rest);

/// Whether the oracle lets \p character, one well-formed UTF-8 sequence, through code page 932:
/// when code page 932 holds it as one character and gives back exactly the same bytes.
bool passesThroughCp932(std::string_view character);

/// The steps that the UTF-8 \p line, every byte of which is text, converts into: the pieces in
/// UTF-8 and how many bytes of \p line each one reads.
///
/// Each well-formed character that passesThroughCp932() is replaced by its code page 932 form.
/// Every other character (those code page 932 cannot hold, NUL, 0x01) and every byte that begins
/// no well-formed sequence is set aside in order, and a placeholder byte 0x01, which no key holds,
/// stands in its place. The steps of the code page 932 line are taken back to UTF-8, and the
/// placeholders in them are replaced by what was set aside, in the same order.
///
/// Throws std::runtime_error where iconv cannot convert between UTF-8 and code page 932.
std::vector<ReferenceStep> utf8ReferenceSteps(std::string_view line);

/// The converted line: the pieces of utf8ReferenceSteps() joined.
std::string utf8ReferenceConvert(std::string_view line);

} // namespace namari

#endif // NAMARI_TESTS_UTF8_REFERENCE_CONVERTER_H
