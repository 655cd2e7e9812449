#include "file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace namari {

int readFile(const char *path, Buffer<char> &contents) noexcept {
  contents.resize(0);
  // The name is UTF-8: open it by its wide name, whatever the code page of the process.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (length <= 0)
    return EINVAL;
  Buffer<wchar_t> wide;
  if (!wide.reserve(static_cast<std::size_t>(length)))
    return ENOMEM;
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
  const int descriptor = _wopen(wide.data(), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    int error = errno;
    // Windows refuses to open a directory as a file, with "Permission denied"; say what it is.
    if (error == EACCES) {
      const DWORD attributes = GetFileAttributesW(wide.data());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        error = EISDIR;
    }
    wide.release();
    return error;
  }
  wide.release();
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
    const unsigned chunk =
        static_cast<unsigned>(std::min<std::size_t>(contents.size() - size, INT_MAX));
    const int count = _read(descriptor, contents.data() + size, chunk);
    if (count <= 0) {
      error = count < 0 ? errno : 0;
      break;
    }
    size += static_cast<std::size_t>(count);
  }
  _close(descriptor);
  if (error != 0) {
    contents.release();
    return error;
  }
  contents.resize(size);
  return 0;
}

} // namespace namari
