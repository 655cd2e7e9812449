// JavaScript's strings converted as they are, in UTF-16, with the built-in pairs.
#include "converter.h"
#include "namari_web.h"

#include <cstddef>
#include <cstdint>

size_t namari_web_convert_utf16(const uint16_t *text, size_t units, uint16_t *out, size_t room) {
  const namari::Utf16Conversion done = namari::convertUtf16(
      reinterpret_cast<const char16_t *>(text), units, reinterpret_cast<char16_t *>(out), room);
  return done.read == units ? done.written : SIZE_MAX;
}
