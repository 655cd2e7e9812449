// The WebAssembly module's functions for its JavaScript side, beside the library's C interface.
#ifndef NAMARI_WEB_NAMARI_WEB_H
#define NAMARI_WEB_NAMARI_WEB_H

#include "namari/namari.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Writes the \p size bytes at \p text, UTF-8 in which a surrogate may also stand alone as its
/// three bytes, to \p out as UTF-16, and returns the number of units written, at most \p size.
/// A character cut off by the end of the text is left out.
size_t namari_web_utf16(const char *text, size_t size, uint16_t *out);

#ifdef __cplusplus
}
#endif

#endif // NAMARI_WEB_NAMARI_WEB_H
