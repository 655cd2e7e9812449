// Reading a dictionary file whole: the library's one piece of I/O, behind one function with a file
// for each kind of system.
#ifndef NAMARI_PHRASES_FILE_H
#define NAMARI_PHRASES_FILE_H

#include "buffer.h"

namespace namari {

/// Reads the file named by \p path, a UTF-8 name, into \p contents, in place of what it held.
/// Returns 0, or the errno of the failure (EISDIR for a directory, on every system); \p contents
/// is then empty.
int readFile(const char *path, Buffer<char> &contents) noexcept;

} // namespace namari

#endif // NAMARI_PHRASES_FILE_H
