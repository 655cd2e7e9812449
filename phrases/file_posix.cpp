#include "file.h"

#include <algorithm>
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
  // The size a file claims may be stale or absent (a pipe, /proc): read until the end, doubling
  // the room, so that a file of n bytes costs O(n) however it arrives.
  constexpr std::size_t kFirstRoom = std::size_t{64} * 1024;
  int error = 0;
  std::size_t size = 0;
  for (;;) {
    if (size == contents.size()) {
      const std::size_t room = std::max(kFirstRoom, 2 * size);
      if (!contents.reserve(room)) {
        error = ENOMEM;
        break;
      }
      contents.resize(room);
    }
    const ssize_t count = read(descriptor, contents.data() + size, contents.size() - size);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0) {
      error = count < 0 ? errno : 0;
      break;
    }
    size += static_cast<std::size_t>(count);
  }
  close(descriptor);
  if (error != 0) {
    contents.release();
    return error;
  }
  contents.resize(size);
  return 0;
}

} // namespace namari
