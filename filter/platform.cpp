#include "platform.h"

#include <cerrno>

#ifdef _WIN32
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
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
constexpr int kStandardError = 2;
// _write takes an unsigned int count; larger pieces go out in parts.
constexpr std::size_t kLargestWrite = std::size_t{1} << 30;

bool isConsole(HANDLE handle) noexcept {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

long readOnce(char *buffer, std::size_t size) noexcept {
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const int count = _read(kStandardInput, buffer, static_cast<unsigned>(size));
    // Ctrl-C or Ctrl-Break ends a pending console read with no bytes, as if the input had ended,
    // while the default handler ends the process on a thread of its own. Reading again leaves the
    // interrupt to that handler instead of racing it to a normal end with status 0.
    if (count == 0 && GetLastError() == ERROR_OPERATION_ABORTED &&
        isConsole(GetStdHandle(STD_INPUT_HANDLE)))
      continue;
    return count;
  }
}

long writeOnce(const char *data, std::size_t size) noexcept {
  const std::size_t piece = size < kLargestWrite ? size : kLargestWrite;
  const int written = _write(kStandardOutput, data, static_cast<unsigned>(piece));
  // The C runtime reports a pipe whose reader has gone as EINVAL; call it what it is.
  if (written < 0 && (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE ||
                      _doserrno == ERROR_PIPE_NOT_CONNECTED))
    errno = EPIPE;
  return written;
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
  _setmode(kStandardError, _O_BINARY);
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
  // Only a console has a console mode. NUL is a character device as well, but like /dev/null on
  // POSIX it takes buffered output rather than one write per line.
  return isConsole(GetStdHandle(STD_OUTPUT_HANDLE));
#else
  return ::isatty(STDOUT_FILENO) != 0;
#endif
}

} // namespace namari
