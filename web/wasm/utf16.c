// Text out of the module as UTF-16, the form of JavaScript's strings, which JavaScript makes from
// UTF-16 bytes far faster than it decodes UTF-8.
#include "namari_web.h"

size_t namari_web_utf16(const char *text, size_t size, uint16_t *out) {
  const unsigned char *bytes = (const unsigned char *)text;
  size_t units = 0;
  size_t i = 0;
  while (i < size) {
    const unsigned lead = bytes[i];
    if (lead < 0x80) {
      out[units++] = (uint16_t)lead;
      ++i;
      continue;
    }
    const size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (width > size - i)
      break;
    uint32_t code = lead & (0x7Fu >> width);
    for (size_t k = 1; k < width; ++k)
      code = code << 6 | (bytes[i + k] & 0x3Fu);
    if (code >= 0x10000) {
      out[units++] = (uint16_t)(0xD7C0 + (code >> 10));
      out[units++] = (uint16_t)(0xDC00 | (code & 0x3FF));
    } else {
      out[units++] = (uint16_t)code;
    }
    i += width;
  }
  return units;
}
