// The sizes of the filters' buffers.
#ifndef NAMARI_FILTER_BUFFER_SIZES_H
#define NAMARI_FILTER_BUFFER_SIZES_H

#include <cstddef>

namespace namari {

/// Size of one read from the input, and of the output buffer when output is not a terminal.
inline constexpr std::size_t kStreamBufferSize = 512;
/// Starting size of the input line buffer, terminator included; it grows only for longer lines.
inline constexpr std::size_t kInputLineSize = 8192;
/// Least starting size of the output line buffer, terminator included; the program starts it
/// larger when a line that fits the input line buffer could need more, and grows it only when
/// needed.
inline constexpr std::size_t kOutputLineSize = 16384;

/// Largest read of namari-utf8, which reads and writes in large blocks: fewer system calls, and
/// still little memory.
inline constexpr std::size_t kUtf8ReadSize = std::size_t{128} * 1024;

/// The most that namari-utf8's output buffer is let grow to for a full read. A dictionary whose
/// replacements are far longer than their phrases would need hundreds of times the read in the
/// worst case; reads are made smaller instead, down to kUtf8LeastReadSize, so the memory stays
/// bounded while one read still converts into one buffer.
inline constexpr std::size_t kUtf8OutputBudget = std::size_t{16} * 1024 * 1024;
inline constexpr std::size_t kUtf8LeastReadSize = 64;

} // namespace namari

#endif // NAMARI_FILTER_BUFFER_SIZES_H
