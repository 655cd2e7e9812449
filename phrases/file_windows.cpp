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
  const int error = readAll(
      [descriptor](char *into, std::size_t room) -> long {
        return _read(descriptor, into, static_cast<unsigned>(std::min<std::size_t>(room, INT_MAX)));
      },
      contents);
  _close(descriptor);
  return error;
}

} // namespace namari
