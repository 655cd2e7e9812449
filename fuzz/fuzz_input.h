// The bytes of one fuzz input, taken from the front as a harness needs them.
#ifndef NAMARI_FUZZ_FUZZ_INPUT_H
#define NAMARI_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace namari {

/// Reads a fuzz input from the front. Past its end every byte reads as 0, so any input, even an
/// empty one, gives a complete test case.
class FuzzInput {
public:
  FuzzInput(const std::uint8_t *data, std::size_t size) noexcept
      : bytes_(reinterpret_cast<const char *>(data), size) {}

  bool empty() const noexcept { return bytes_.empty(); }

  unsigned takeByte() noexcept {
    if (bytes_.empty())
      return 0;
    const auto byte = static_cast<unsigned char>(bytes_.front());
    bytes_.remove_prefix(1);
    return byte;
  }

  /// Two bytes, least significant first.
  std::uint32_t takeUint16() noexcept { return takeBytes(2); }

  /// Four bytes, least significant first.
  std::uint32_t takeUint32() noexcept { return takeBytes(4); }

  /// All the bytes not taken yet.
  std::string_view takeRest() noexcept {
    const std::string_view rest = bytes_;
    bytes_ = {};
    return rest;
  }

private:
  std::uint32_t takeBytes(int count) noexcept {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 8 * count; shift += 8)
      value |= static_cast<std::uint32_t>(takeByte()) << shift;
    return value;
  }

  std::string_view bytes_;
};

} // namespace namari

#endif // NAMARI_FUZZ_FUZZ_INPUT_H
