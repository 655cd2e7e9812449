// What platform.cpp, the part of the platform that is the same on every system, needs from each
// system's own file (platform_posix.cpp, platform_windows.cpp).
#ifndef NAMARI_FILTER_PLATFORM_SYSTEM_H
#define NAMARI_FILTER_PLATFORM_SYSTEM_H

#include <cstddef>

namespace namari {

inline constexpr int kStandardOutputDescriptor = 1;
inline constexpr int kStandardErrorDescriptor = 2;

/// One read of at most \p size bytes from \p descriptor: the count, 0 at the end, or -1 with errno
/// set (EINTR included, which the caller retries).
long readOnce(int descriptor, char *buffer, std::size_t size) noexcept;

/// One write of at most \p size bytes to \p descriptor: the count written, or -1 with errno set
/// (EINTR included, which the caller retries).
long writeOnce(int descriptor, const char *data, std::size_t size) noexcept;

/// readOnce() until it does not fail with EINTR: the count, 0 at the end, or -1 with errno set.
long readRetrying(int descriptor, char *buffer, std::size_t size) noexcept;

/// Writes all \p size bytes, looping over short and interrupted writes: 0, or the errno of the
/// write that failed.
int writeAll(int descriptor, const char *data, std::size_t size) noexcept;

} // namespace namari

#endif // NAMARI_FILTER_PLATFORM_SYSTEM_H
