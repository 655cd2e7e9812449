// The phrases of a JavaScript string, found by the library in its UTF-8 form and placed in the
// string's own UTF-16 units, many per call so that a long text costs few crossings into the module.
#include "namari_web.h"

#include <stdint.h>

/// The UTF-16 units of the \p size bytes at \p text, which JavaScript encoded from a string: a
/// well-formed UTF-8 sequence per character, or a lone surrogate as its three bytes. Each sequence
/// starts with a byte that is no continuation byte; a four-byte one stands for two units.
static uint32_t utf16Units(const unsigned char *text, size_t size) {
  uint32_t units = 0;
  for (size_t i = 0; i < size; ++i)
    units += (uint32_t)((text[i] & 0xC0) != 0x80) + (uint32_t)(text[i] >= 0xF0);
  return units;
}

// The JavaScript side reads these as 32-bit words.
_Static_assert(sizeof(namari_web_position) == 8, "a position is 2 words");
_Static_assert(sizeof(namari_web_match) == 16, "a match is 4 words");
_Static_assert(sizeof(namari_phrase) == 16, "a phrase is 4 words");
_Static_assert(sizeof(namari_load_error) == 8, "a load error is 2 words");
_Static_assert(sizeof(namari_finding) == 12, "a finding is 3 words");

size_t namari_web_matches_with(const namari_dictionary *dictionary, const char *text, size_t size,
                               namari_web_position *from, namari_web_match *matches,
                               size_t capacity) {
  const unsigned char *bytes = (const unsigned char *)text;
  size_t found = 0;
  namari_match match;
  while (found < capacity &&
         namari_next_match_with(dictionary, text, size, from->offset, &match) == 1) {
    const uint32_t index =
        from->unit + utf16Units(bytes + from->offset, match.offset - from->offset);
    const uint32_t length = utf16Units(bytes + match.offset, match.length);
    matches[found++] =
        (namari_web_match){index, length, match.replacement, (uint32_t)match.replacement_length};
    from->offset = match.offset + match.length;
    from->unit = index + length;
  }
  return found;
}

size_t namari_web_matches(const char *text, size_t size, namari_web_position *from,
                          namari_web_match *matches, size_t capacity) {
  return namari_web_matches_with(namari_builtin(NAMARI_UTF8), text, size, from, matches, capacity);
}
