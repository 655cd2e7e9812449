// Text out of the module as UTF-16, the form of JavaScript's strings, which JavaScript makes from
// UTF-16 bytes far faster than it decodes UTF-8.
#include "namari_web.h"

// The JavaScript side reads these as 32-bit words.
_Static_assert(sizeof(namari_match_utf16) == 16, "a match is 4 words");
_Static_assert(sizeof(namari_phrase) == 16, "a phrase is 4 words");
_Static_assert(sizeof(namari_load_error) == 8, "a load error is 2 words");
_Static_assert(sizeof(namari_finding) == 12, "a finding is 3 words");

size_t namari_web_utf16(const char *text, size_t size, uint16_t *out) {
  const unsigned char *in = (const unsigned char *)text;
  const unsigned char *const end = in + size;
  uint16_t *const start = out;
  // One branch per width, each written out: this runs over every byte that convert() returns.
  while (in < end) {
    const unsigned lead = *in;
    const size_t left = (size_t)(end - in);
    if (lead < 0x80) {
      *out++ = (uint16_t)lead;
      in += 1;
    } else if (lead < 0xE0) {
      if (left < 2)
        break;
      *out++ = (uint16_t)((lead & 0x1Fu) << 6 | (in[1] & 0x3Fu));
      in += 2;
    } else if (lead < 0xF0) {
      if (left < 3)
        break;
      *out++ = (uint16_t)((lead & 0x0Fu) << 12 | (in[1] & 0x3Fu) << 6 | (in[2] & 0x3Fu));
      in += 3;
    } else {
      if (left < 4)
        break;
      const uint32_t code =
          (lead & 0x07u) << 18 | (in[1] & 0x3Fu) << 12 | (in[2] & 0x3Fu) << 6 | (in[3] & 0x3Fu);
      *out++ = (uint16_t)(0xD7C0 + (code >> 10));
      *out++ = (uint16_t)(0xDC00 | (code & 0x3FF));
      in += 4;
    }
  }
  return (size_t)(out - start);
}
