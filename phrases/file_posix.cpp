/*
 * Opens the file read-only and lets readAll pull its bytes through a lambda over POSIX read.
 */
#include "file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace namari {

int readFile(const char *path, Buffer<char> &contents) noexcept {
  contents.resize(0);
  int descriptor = -1;
  do
    descriptor = open(path, O_RDONLY | O_CLOEXEC);
  while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0)
    return errno;
  // A directory opens without error here; its EISDIR comes from the first read.
  const int error = readAll(
      [descriptor](char *into, std::size_t room) -> long {
        // Retried here because readAll takes any negative count as failure and drops what it has
        // read.
        for (;;) {
          const ssize_t count = read(descriptor, into, room);
          if (count >= 0 || errno != EINTR)
            return static_cast<long>(count);
        }
      },
      contents);
  close(descriptor);
  return error;
}

} // namespace namari
