// The process's standard streams, the one place where the program meets the operating system.
//
// Everything else in the program is plain C++ over bytes. Each system has its own file behind this
// header (platform_posix.cpp, platform_windows.cpp), which reads straight through, and what they
// share is in platform.cpp; a port adds a file and changes nothing else.
#ifndef NAMARI_FILTER_PLATFORM_H
#define NAMARI_FILTER_PLATFORM_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace namari {

/// Puts the standard streams in binary mode, so that the C runtime neither turns CR LF into LF
/// nor stops at 0x1A on its own: the input translation sees every byte, and output and messages
/// go out exactly as written, the same bytes as on POSIX systems, where there is nothing to do.
void setBinaryStandardStreams() noexcept;

/// A ReadFn over standard input (\p context is unused): reads at most \p size bytes, returning as
/// soon as any are available; 0 at the end of the input; -1 with errno set when reading fails.
/// An interrupted read is retried.
long readStandardInput(void *context, char *buffer, std::size_t size) noexcept;

/// Writes all \p size bytes at \p data to standard output, looping over short and interrupted
/// writes. Returns 0 when every byte went out, otherwise the errno of the failed write (some
/// bytes may have gone out before it).
int writeStandardOutput(const char *data, std::size_t size) noexcept;

/// Whether standard output is a terminal or console. Other character devices, such as /dev/null
/// or NUL, count as files.
bool standardOutputIsTerminal() noexcept;

// Text in UTF-8, for namari-utf8. Names and messages are UTF-8 on every system; on Windows they
// are taken from and given to the system as UTF-16, so that no code page ever stands in between.

/// The command-line arguments after the program's name. On Windows they come from the
/// wide-character command line, so that a name in any script arrives whole whatever the system
/// code page; elsewhere they are \p argv as given.
std::vector<std::string> commandLineArguments(int argc, char **argv);

/// The descriptor of standard input, for readText().
inline constexpr int kStandardInputDescriptor = 0;

/// Opens the file named \p name for reading, in binary mode. Returns its descriptor, or -1 with
/// errno set. A directory is reported as EISDIR, when it is not opened and read as one.
int openInputFile(const std::string &name) noexcept;

/// Closes a descriptor that openInputFile() returned.
void closeInputFile(int descriptor) noexcept;

/// Reads the whole file named \p name, as openInputFile() names it, into \p contents. Returns 0, or
/// the errno of what failed (opening, reading, or ENOMEM), and then leaves \p contents as it was.
int readWholeFile(const std::string &name, std::string &contents) noexcept;

/// A ReadFn over the descriptor that \p context points to (an int): reads at most \p size bytes,
/// returning as soon as any are available; 0 at the end of the input; -1 with errno set when
/// reading fails. An interrupted read is retried. Every byte is read as it is, except at a Windows
/// console, which is read as UTF-8 whatever its code page, and where Ctrl+Z ends the typed input.
/// \p size must be at least 4.
long readText(void *context, char *buffer, std::size_t size) noexcept;

/// A WriteFn to standard output (\p context is unused): as writeStandardOutput(), except that a
/// Windows console shows the UTF-8 text as text, whatever its code page.
int writeTextToStandardOutput(void *context, const char *data, std::size_t size) noexcept;

/// Writes UTF-8 text to standard error, as text at a Windows console. Failures are ignored: there
/// is nowhere left to report them.
void writeTextToStandardError(std::string_view text) noexcept;

} // namespace namari

#endif // NAMARI_FILTER_PLATFORM_H
