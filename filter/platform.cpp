// The part of the platform that every system shares: loops over the system's single reads and
// writes, and the calls built from the others. Each system's own calls are in its file.
#include "platform.h"
#include "platform_system.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace namari {

long readRetrying(int descriptor, char *buffer, std::size_t size) noexcept {
  for (;;) {
    const long count = readOnce(descriptor, buffer, size);
    if (count >= 0 || errno != EINTR)
      return count < 0 ? -1 : count;
  }
}

int writeAll(int descriptor, const char *data, std::size_t size) noexcept {
  while (size > 0) {
    const long written = writeOnce(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    // A write that takes nothing would loop for ever; report it as the device being full.
    if (written == 0)
      return ENOSPC;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

long readStandardInput(void * /*context*/, char *buffer, std::size_t size) noexcept {
  return readRetrying(kStandardInputDescriptor, buffer, size);
}

int writeStandardOutput(const char *data, std::size_t size) noexcept {
  return writeAll(kStandardOutputDescriptor, data, size);
}

int readWholeFile(const std::string &name, std::string &contents) noexcept {
  const int descriptor = openInputFile(name);
  if (descriptor < 0)
    return errno;
  int error = 0;
  try {
    // The size a file claims may be stale or absent (a pipe, /proc): read until the end, doubling
    // the room, so a file of n bytes costs O(n) however it arrives.
    constexpr std::size_t kFirstRoom = std::size_t{64} * 1024;
    std::string text;
    std::size_t size = 0;
    for (;;) {
      if (size == text.size())
        text.resize(std::max(kFirstRoom, 2 * text.size()));
      const long count = readRetrying(descriptor, text.data() + size, text.size() - size);
      if (count <= 0) {
        error = count < 0 ? errno : 0;
        break;
      }
      size += static_cast<std::size_t>(count);
    }
    text.resize(size);
    if (error == 0)
      contents = std::move(text);
  } catch (...) {
    error = ENOMEM;
  }
  closeInputFile(descriptor);
  return error;
}

} // namespace namari
