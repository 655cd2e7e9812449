// UTF-16 text in the tests and the fuzzer of convertUtf16: its UTF-8 form as the package writes
// it, and the library's UTF-8 conversion of it, against which convertUtf16 is held.
#ifndef NAMARI_TESTS_UTF16_SUPPORT_H
#define NAMARI_TESTS_UTF16_SUPPORT_H

#include "converter.h"
#include "dictionary.h"
#include "text.h"
#include "utf8_line_material.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace namari {

// The UTF-8 form of UTF-16 text as JavaScript's TextEncoder gives it, except that a lone surrogate
// is the three bytes UTF-8 would give it, as the package writes it.
inline std::string toUtf8(std::u16string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00u);
    bytes += utf8Of(code);
  }
  return bytes;
}

// The reverse of toUtf8, for text that toUtf8 made and what converting it gives.
inline std::u16string toUtf16(std::string_view bytes) {
  std::u16string text;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = [&bytes, i](std::size_t offset) {
      return static_cast<unsigned>(static_cast<unsigned char>(bytes[i + offset]));
    };
    const unsigned lead = byte(0);
    unsigned code = lead;
    if (lead >= 0xF0) {
      code =
          (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
      i += 4;
    } else if (lead >= 0xE0) {
      code = (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
      i += 3;
    } else if (lead >= 0xC0) {
      code = (lead & 0x1F) << 6 | (byte(1) & 0x3F);
      i += 2;
    } else {
      i += 1;
    }
    if (code >= 0x10000) {
      text += static_cast<char16_t>(0xD7C0 + (code >> 10));
      text += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    } else {
      text += static_cast<char16_t>(code);
    }
  }
  return text;
}

// The library's conversion of the text's UTF-8 form, back in UTF-16.
inline std::u16string utf8ConversionOf(std::u16string_view text) {
  const std::string bytes = toUtf8(text);
  const Dictionary builtin(TextEncoding::kUtf8, true);
  std::string out(maxConvertedLength(bytes.size(), growth(builtin)), '\0');
  out.resize(convertWhole(builtin, bytes.data(), bytes.size(), out.data(), out.size()));
  return toUtf16(out);
}

} // namespace namari

#endif // NAMARI_TESTS_UTF16_SUPPORT_H
