// The WebAssembly module's functions for its JavaScript side, beside the library's C interface.
#ifndef NAMARI_WEB_NAMARI_WEB_H
#define NAMARI_WEB_NAMARI_WEB_H

#include "namari/namari.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Where a search for phrases goes on: a byte of the UTF-8 text and the UTF-16 unit it stands at.
typedef struct namari_web_position {
  size_t offset;
  uint32_t unit;
} namari_web_position;

/// A replaced phrase, placed in UTF-16 units of the string the text was encoded from.
typedef struct namari_web_match {
  uint32_t index;
  uint32_t length;
  const char *replacement; ///< UTF-8, static storage
  uint32_t replacement_length;
} namari_web_match;

/// Finds up to \p capacity phrases that the conversion of the \p size bytes at \p text replaces,
/// from \p *from on, as namari_next_match does, writes them to \p matches and moves \p *from past
/// the last one. Returns how many it wrote: fewer than \p capacity when no phrase is left.
///
/// \p text must be what JavaScript encodes from a string: well-formed UTF-8, with a lone
/// surrogate as the three bytes that UTF-8 would give it. \p *from starts at {0, 0}.
size_t namari_web_matches(const char *text, size_t size, namari_web_position *from,
                          namari_web_match *matches, size_t capacity);

/// namari_web_matches with the pairs of \p dictionary, a NAMARI_UTF8 one. The replacements point
/// into the dictionary.
size_t namari_web_matches_with(const namari_dictionary *dictionary, const char *text, size_t size,
                               namari_web_position *from, namari_web_match *matches,
                               size_t capacity);

/// Writes the \p size bytes at \p text, UTF-8 in which a surrogate may also stand alone as its
/// three bytes, to \p out as UTF-16, and returns the number of units written, at most \p size.
/// A character cut off by the end of the text is left out.
size_t namari_web_utf16(const char *text, size_t size, uint16_t *out);

/// Converts the \p units UTF-16 units at \p text, a JavaScript string, with the built-in pairs
/// into the \p room units at \p out, and returns the number of units written: the conversion of
/// the string's UTF-8 form, given back in UTF-16. When the room runs out first, returns SIZE_MAX.
size_t namari_web_convert_utf16(const uint16_t *text, size_t units, uint16_t *out, size_t room);

#ifdef __cplusplus
}
#endif

#endif // NAMARI_WEB_NAMARI_WEB_H
