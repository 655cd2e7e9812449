// The platform on Windows: the C runtime's descriptors in binary mode, names and the command line
// as UTF-16 through the wide API, and a console read and written as UTF-16, so that no code page
// ever stands between the program's UTF-8 and the system.
#include "platform.h"
#include "platform_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <iterator>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>

namespace namari {

namespace {

// _read and _write take an unsigned int count; larger pieces go out in parts.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

bool isConsole(HANDLE handle) noexcept {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

HANDLE handleOf(int descriptor) noexcept {
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

std::wstring toWide(std::string_view text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string toUtf8(const wchar_t *wide, std::size_t size) {
  if (size == 0)
    return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), text.data(), length, nullptr,
                      nullptr);
  return text;
}

// Writes UTF-8 text to a console as UTF-16, which it shows whatever its code page. A character cut
// by the end of \p size waits in \p pending for the next call, so it is shown whole.
int writeConsoleText(HANDLE console, std::string &pending, const char *data, std::size_t size) {
  pending.append(data, size);
  // Leave a trailing sequence that is still incomplete for next time.
  std::size_t whole = pending.size();
  for (std::size_t back = 1; back <= 3 && back <= pending.size(); ++back) {
    const auto byte = static_cast<unsigned char>(pending[pending.size() - back]);
    if ((byte & 0xC0) != 0x80) {
      const std::size_t width = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (width > back && byte < 0xF5)
        whole = pending.size() - back;
      break;
    }
  }
  const std::wstring wide = toWide(std::string_view(pending).substr(0, whole));
  pending.erase(0, whole);
  // Windows before 8 refuses console writes of more than about 64 KB; keep well below.
  constexpr std::size_t kPiece = 8192;
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    const auto piece =
        static_cast<DWORD>(wide.size() - done < kPiece ? wide.size() - done : kPiece);
    if (WriteConsoleW(console, wide.data() + done, piece, &written, nullptr) == 0 || written == 0)
      return EIO;
    done += written;
  }
  return 0;
}

// Reads typed text from a console as UTF-16 and hands it on as UTF-8. Ctrl+Z ends the input, as the
// C runtime does for every console program: the text before it goes out, the rest of its line is
// dropped, and the next read reports the end. A console stays open, so a later read waits for new
// typing, as after Ctrl+D on a POSIX terminal.
long readConsoleText(HANDLE console, char *buffer, std::size_t size) {
  static bool endTyped = false;
  static wchar_t highSurrogate = 0; // the first half of a pair that a read cut in two
  if (endTyped) {
    endTyped = false;
    return 0;
  }
  // Each UTF-16 unit takes at most 3 bytes in UTF-8.
  wchar_t wide[4096];
  std::size_t units = 0;
  if (highSurrogate != 0) {
    wide[units++] = highSurrogate;
    highSurrogate = 0;
  }
  const std::size_t room = std::min(std::size(wide), size / 3) - units;
  DWORD count = 0;
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    if (ReadConsoleW(console, wide + units, static_cast<DWORD>(room), &count, nullptr) == 0) {
      if (GetLastError() == ERROR_OPERATION_ABORTED)
        continue; // Ctrl-C: as in readOnce
      errno = EIO;
      return -1;
    }
    if (count == 0 && GetLastError() == ERROR_OPERATION_ABORTED)
      continue;
    break;
  }
  units += count;
  if (count == 0 && units == 0)
    return 0;
  for (std::size_t i = 0; i < units; ++i) {
    if (wide[i] == L'\x1a') {
      units = i;
      endTyped = units != 0; // with text before it, the end comes on the next read
      if (units == 0)
        return 0;
      break;
    }
  }
  if (!endTyped && units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF)
    highSurrogate = wide[--units];
  const std::string text = toUtf8(wide, units);
  std::copy(text.begin(), text.end(), buffer);
  return static_cast<long>(text.size());
}

} // namespace

long readOnce(int descriptor, char *buffer, std::size_t size) noexcept {
  const std::size_t piece = size < kLargestTransfer ? size : kLargestTransfer;
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const int count = _read(descriptor, buffer, static_cast<unsigned>(piece));
    // Ctrl-C or Ctrl-Break ends a pending console read with no bytes, as if the input had ended,
    // while the default handler ends the process on a thread of its own. Reading again leaves the
    // interrupt to that handler instead of racing it to a normal end with status 0.
    if (count == 0 && GetLastError() == ERROR_OPERATION_ABORTED && isConsole(handleOf(descriptor)))
      continue;
    return count;
  }
}

long writeOnce(int descriptor, const char *data, std::size_t size) noexcept {
  const std::size_t piece = size < kLargestTransfer ? size : kLargestTransfer;
  const int written = _write(descriptor, data, static_cast<unsigned>(piece));
  // The C runtime reports a pipe whose reader has gone as EINVAL; call it what it is.
  if (written < 0 && (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE ||
                      _doserrno == ERROR_PIPE_NOT_CONNECTED))
    errno = EPIPE;
  return written;
}

void setBinaryStandardStreams() noexcept {
  _setmode(kStandardInputDescriptor, _O_BINARY);
  _setmode(kStandardOutputDescriptor, _O_BINARY);
  _setmode(kStandardErrorDescriptor, _O_BINARY);
}

bool standardOutputIsTerminal() noexcept {
  // Only a console has a console mode. NUL is a character device as well, but like /dev/null on
  // POSIX it takes buffered output rather than one write per line.
  return isConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::vector<std::string> commandLineArguments(int argc, char **argv) {
  int count = 0;
  if (wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
      arguments.push_back(toUtf8(wide[i], std::wcslen(wide[i])));
    LocalFree(wide);
    return arguments;
  }
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

int openInputFile(const std::string &name) noexcept {
  std::wstring wide;
  try {
    wide = toWide(name);
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
  const int descriptor = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
  // Windows refuses to open a directory as a file, with "Permission denied"; say what it is.
  if (descriptor < 0 && errno == EACCES) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      errno = EISDIR;
  }
  return descriptor;
}

void closeInputFile(int descriptor) noexcept { _close(descriptor); }

long readText(void *context, char *buffer, std::size_t size) noexcept {
  const int descriptor = *static_cast<const int *>(context);
  const HANDLE handle = handleOf(descriptor);
  if (isConsole(handle)) {
    try {
      return readConsoleText(handle, buffer, size);
    } catch (...) {
      errno = ENOMEM;
      return -1;
    }
  }
  return readRetrying(descriptor, buffer, size);
}

int writeTextToStandardOutput(void * /*context*/, const char *data, std::size_t size) noexcept {
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  if (isConsole(console)) {
    try {
      static std::string pending;
      return writeConsoleText(console, pending, data, size);
    } catch (...) {
      return ENOMEM;
    }
  }
  return writeStandardOutput(data, size);
}

void writeTextToStandardError(std::string_view text) noexcept {
  const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  if (isConsole(console)) {
    try {
      std::string pending;
      writeConsoleText(console, pending, text.data(), text.size());
    } catch (...) {
    }
    return;
  }
  (void)writeAll(kStandardErrorDescriptor, text.data(), text.size());
}

} // namespace namari
