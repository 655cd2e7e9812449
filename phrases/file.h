// Reading a dictionary file whole: the library's one piece of I/O, behind one function with a file
// for each kind of system.
#ifndef NAMARI_PHRASES_FILE_H
#define NAMARI_PHRASES_FILE_H

#include "buffer.h"

#include <cerrno>
#include <cstddef>

namespace namari {

/// Reads the file named by \p path, a UTF-8 name, into \p contents, in place of what it held.
/// Returns 0, or the errno of the failure (EISDIR for a directory, on every system); \p contents
/// is then empty.
int readFile(const char *path, Buffer<char> &contents) noexcept;

/// Reads into \p contents until \p read, which reads up to its second argument's bytes at its
/// first and returns how many (0 at the end, -1 with errno on failure), says the end. The size a
/// file claims may be stale or absent (a pipe, /proc): the room doubles, so that a file of n bytes
/// costs O(n) however it arrives. Returns 0 or the errno of the failure; \p contents is then
/// empty.
template <typename Read> int readAll(Read read, Buffer<char> &contents) noexcept {
  constexpr std::size_t kFirstRoom = std::size_t{64} * 1024;
  int error = 0;
  std::size_t size = 0;
  for (;;) {
    if (size == contents.size()) {
      const std::size_t room = size < kFirstRoom ? kFirstRoom : 2 * size;
      if (!contents.reserve(room)) {
        error = ENOMEM;
        break;
      }
      contents.resize(room);
    }
    const long count = read(contents.data() + size, contents.size() - size);
    if (count <= 0) {
      error = count < 0 ? errno : 0;
      break;
    }
    size += static_cast<std::size_t>(count);
  }
  if (error != 0) {
    contents.release();
    return error;
  }
  contents.resize(size);
  return 0;
}

} // namespace namari

#endif // NAMARI_PHRASES_FILE_H
