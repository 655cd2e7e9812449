// Checks inside a fuzz harness. A failed check prints what went wrong and aborts: libFuzzer
// reports the abort as a finding and keeps the input, and the replay main stops on it likewise.
#ifndef NAMARI_FUZZ_FUZZ_CHECK_H
#define NAMARI_FUZZ_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace namari {

inline void printBytes(const char *label, std::string_view bytes) {
  std::fprintf(stderr, "  %s (%zu bytes):", label, bytes.size());
  for (const char byte : bytes)
    std::fprintf(stderr, " %02x", static_cast<unsigned char>(byte));
  std::fprintf(stderr, "\n");
}

/// Aborts with \p what when \p holds is false.
inline void fuzzCheck(bool holds, const char *what) {
  if (holds)
    return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

/// Aborts with \p what and both byte strings when \p got differs from \p expected.
inline void fuzzCheckEqual(std::string_view got, std::string_view expected, const char *what) {
  if (got == expected)
    return;
  std::fprintf(stderr, "check failed: %s\n", what);
  printBytes("expected", expected);
  printBytes("got", got);
  std::abort();
}

} // namespace namari

#endif // NAMARI_FUZZ_FUZZ_CHECK_H
