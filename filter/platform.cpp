#include "platform.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace namari {

namespace {

#ifdef _WIN32
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
// _write takes an unsigned int count; larger pieces go out in parts.
constexpr std::size_t kLargestWrite = std::size_t{1} << 30;

long readOnce(char *buffer, std::size_t size) noexcept {
  return _read(kStandardInput, buffer, static_cast<unsigned>(size));
}

long writeOnce(const char *data, std::size_t size) noexcept {
  const std::size_t piece = size < kLargestWrite ? size : kLargestWrite;
  return _write(kStandardOutput, data, static_cast<unsigned>(piece));
}
#else
long readOnce(char *buffer, std::size_t size) noexcept {
  return static_cast<long>(::read(STDIN_FILENO, buffer, size));
}

long writeOnce(const char *data, std::size_t size) noexcept {
  return static_cast<long>(::write(STDOUT_FILENO, data, size));
}
#endif

} // namespace

void setBinaryStandardStreams() noexcept {
#ifdef _WIN32
  _setmode(kStandardInput, _O_BINARY);
  _setmode(kStandardOutput, _O_BINARY);
#endif
}

long readStandardInput(void * /*context*/, char *buffer, std::size_t size) noexcept {
  for (;;) {
    const long count = readOnce(buffer, size);
    if (count >= 0 || errno != EINTR)
      return count < 0 ? -1 : count;
  }
}

int writeStandardOutput(const char *data, std::size_t size) noexcept {
  while (size > 0) {
    const long written = writeOnce(data, size);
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

bool standardOutputIsTerminal() noexcept {
#ifdef _WIN32
  return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
#else
  return ::isatty(STDOUT_FILENO) != 0;
#endif
}

} // namespace namari
