// The two functions through which the filters meet their input and output, so that tests and
// fuzzers can stand in for the operating system.
#ifndef NAMARI_FILTER_STREAM_FUNCTIONS_H
#define NAMARI_FILTER_STREAM_FUNCTIONS_H

#include <cstddef>

namespace namari {

/// Reads at most \p size bytes into \p buffer and returns how many it read as soon as any are
/// available: more than 0, 0 at the end of the input, or less than 0 when reading failed (errno
/// tells why).
using ReadFn = long (*)(void *context, char *buffer, std::size_t size);

/// Writes all \p size bytes at \p data. Returns 0 when every byte went out, otherwise the errno
/// of the write that failed.
using WriteFn = int (*)(void *context, const char *data, std::size_t size);

} // namespace namari

#endif // NAMARI_FILTER_STREAM_FUNCTIONS_H
