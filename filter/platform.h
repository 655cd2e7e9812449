// The process's standard streams, the one place where the program meets the operating system.
//
// Everything else in the program is plain C++ over bytes; a port changes this file's source and
// nothing more.
#ifndef NAMARI_FILTER_PLATFORM_H
#define NAMARI_FILTER_PLATFORM_H

#include <cstddef>

namespace namari {

/// Puts standard input and standard output in binary mode, so that the C runtime neither turns
/// CR LF into LF nor stops at 0x1A on its own: the input translation sees every byte. Nothing to
/// do on POSIX systems.
void setBinaryStandardStreams() noexcept;

/// A ReadFn over standard input (\p context is unused): reads at most \p size bytes, returning as
/// soon as any are available; 0 at the end of the input; -1 with errno set when reading fails.
/// An interrupted read is retried.
long readStandardInput(void *context, char *buffer, std::size_t size) noexcept;

/// Writes all \p size bytes at \p data to standard output, looping over short and interrupted
/// writes. Returns 0 when every byte went out, otherwise the errno of the failed write (some
/// bytes may have gone out before it).
int writeStandardOutput(const char *data, std::size_t size) noexcept;

/// Whether standard output is a terminal (a character device such as a console).
bool standardOutputIsTerminal() noexcept;

} // namespace namari

#endif // NAMARI_FILTER_PLATFORM_H
