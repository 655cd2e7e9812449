// What the randomized tests share: a seeded engine, draws from it, the canary that stands after an
// output buffer, and the hex dump that shows a failing line byte by byte.
#ifndef NAMARI_TESTS_RANDOM_TEST_SUPPORT_H
#define NAMARI_TESTS_RANDOM_TEST_SUPPORT_H

#include <cstddef>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace namari {

/// The engine of the randomized tests; each test seeds it with a fixed value, so that a failure
/// can be replayed.
using Engine = std::mt19937_64;

/// A number below \p bound.
inline std::size_t below(Engine &engine, std::size_t bound) {
  return static_cast<std::size_t>(engine() % bound);
}

/// \p length characters, each drawn from \p characters.
inline std::string randomString(Engine &engine, const std::vector<std::string_view> &characters,
                                std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i)
    text += characters[below(engine, characters.size())];
  return text;
}

/// An output buffer is followed by this many canary bytes, so that a write past it shows.
inline constexpr std::size_t kCanarySize = 16;
inline constexpr char kCanary = '\x5a';

/// \p bytes as two hex digits each, every one followed by a space.
inline std::string hex(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02x ", static_cast<unsigned char>(byte));
    text += digits;
  }
  return text;
}

} // namespace namari

#endif // NAMARI_TESTS_RANDOM_TEST_SUPPORT_H
