// The sizes of the filter's buffers.
#ifndef NAMARI_FILTER_BUFFER_SIZES_H
#define NAMARI_FILTER_BUFFER_SIZES_H

#include <cstddef>

namespace namari {

/// Size of one read from the input, and of the output buffer when output is not a terminal.
inline constexpr std::size_t kStreamBufferSize = 512;
/// Starting size of the input line buffer, terminator included; it grows only for longer lines.
inline constexpr std::size_t kInputLineSize = 8192;
/// Starting size of the output line buffer, terminator included; it grows only when needed.
inline constexpr std::size_t kOutputLineSize = 16384;

} // namespace namari

#endif // NAMARI_FILTER_BUFFER_SIZES_H
